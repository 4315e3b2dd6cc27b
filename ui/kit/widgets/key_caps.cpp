#include "ui/kit/widgets/key_caps.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ui/kit/widgets/kit_support.h"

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

namespace {

GalleyPtr cap_label(const KitContext& kit, std::string_view key) {
    return face_text(kit, key_label(key), 12.5f, 560.0f, Color32::placeholder(), 180.0f);
}

}  // namespace

std::vector<float> key_label_widths(const KitContext& kit, std::span<const std::string_view> keys) {
    std::vector<float> widths;
    widths.reserve(keys.size());
    for (std::string_view key : keys) widths.push_back(width_of(cap_label(kit, key)));
    return widths;
}

Response keycap_chord(const KitContext& kit, Id id, std::string_view chord, bool active, bool muted,
                      float right_x, float cy) {
    const Theme& t = kit.theme;
    const Color32 ink = active ? t.accent : (muted ? t.text_faint : t.heading);
    const auto keys = split_chord(chord);
    const std::vector<float> widths = key_label_widths(kit, keys);
    float total = 0.0f;
    for (float w : widths) total += std::max(w + 16.0f, 26.0f);
    if (!keys.empty()) total += 4.0f * static_cast<float>(keys.size() - 1);
    ImRect area(right_x - total - 3.0f, cy - 16.0f, right_x + 3.0f, cy + 16.0f);
    area.ClipWithFull(region_clip());
    Response r = interact(area, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = std::string(chord)});

    Color32 edge = t.border, face = t.hover;
    if (active) {
        edge = t.accent.scaled(0.7f);
        face = t.bg.mix(t.accent, 0.14f);
    } else if (r.hovered) {
        edge = t.border.mix(t.text_faint, 0.7f);
        face = t.active;
    }
    ImDrawList* dl = region_painter();
    float x = right_x - total;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Laid out as key_label_widths measured it, painted in the ink.
        const GalleyPtr label = cap_label(kit, keys[i]);
        const float w = std::max(widths[i] + 16.0f, 26.0f);
        const ImRect cap(x, cy - 13.0f, x + w, cy + 13.0f);
        if (muted && !r.hovered) {
            outline(dl, cap, 6.0f, 1.0f, t.border);
        } else {
            fill(dl, cap, 6.0f, edge);
            fill(dl, ImRect(cap.Min.x + 1.0f, cap.Min.y + 1.0f, cap.Max.x - 1.0f, cap.Max.y - 2.5f), 6.0f, face);
        }
        const ImVec2 c(cap.GetCenter().x, cap.GetCenter().y - 0.75f);
        draw_text(dl, label, {c.x - width_of(label) / 2, c.y - height_of(label) / 2}, ink);
        x += w + 4.0f;
    }
    return r;
}

}  // namespace tavrik
