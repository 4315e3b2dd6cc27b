#include "ui/widgets/key_caps.h"

#include <array>
#include <utility>

namespace tavrik {

namespace {

// ⌃ ⌥ ⇧ ⌘, each three bytes of UTF-8.
constexpr std::array<std::string_view, 4> kModifierGlyphs = {"\xE2\x8C\x83", "\xE2\x8C\xA5",
                                                             "\xE2\x87\xA7", "\xE2\x8C\x98"};

std::size_t leading_glyph(std::string_view text) {
    for (auto glyph : kModifierGlyphs)
        if (text.starts_with(glyph)) return glyph.size();
    return 0;
}

}  // namespace

std::vector<std::string_view> split_chord(std::string_view chord) {
    std::vector<std::string_view> keys;
    if (chord.find('+') != std::string_view::npos) {
        std::size_t start = 0;
        while (true) {
            std::size_t plus = chord.find('+', start);
            if (plus == std::string_view::npos) {
                keys.push_back(chord.substr(start));
                break;
            }
            keys.push_back(chord.substr(start, plus - start));
            start = plus + 1;
        }
        return keys;
    }
    std::string_view rest = chord;
    while (std::size_t n = leading_glyph(rest)) {
        keys.push_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    if (!rest.empty()) keys.push_back(rest);
    return keys;
}

std::string_view key_label(std::string_view key_name) {
    static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"Plus", "+"},          {"Minus", "-"},
        {"Equals", "="},        {"Pipe", "|"},
        {"Comma", ","},         {"Period", "."},
        {"Slash", "/"},         {"Backslash", "\\"},
        {"Colon", ":"},         {"Semicolon", ";"},
        {"Quote", "'"},         {"Backtick", "`"},
        {"OpenBracket", "["},   {"CloseBracket", "]"},
        {"OpenCurlyBracket", "{"}, {"CloseCurlyBracket", "}"},
        {"Questionmark", "?"},  {"Exclamationmark", "!"},
        {"Escape", "Esc"},      {"Delete", "Del"},
        {"PageUp", "PgUp"},     {"PageDown", "PgDn"},
    };
    for (const auto& [name, label] : kLabels)
        if (name == key_name) return label;
    return key_name;
}

}  // namespace tavrik
