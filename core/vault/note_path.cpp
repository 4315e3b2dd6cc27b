#include "core/vault/note_path.h"

#include <array>

#include "fs/utf8.h"

namespace tavrik {

namespace {

bool is_separator(char c) {
    return c == '/' || c == static_cast<char>(std::filesystem::path::preferred_separator);
}

}  // namespace

std::optional<std::string_view> note_path_name(std::string_view path) {
    while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
    std::size_t cut = path.size();
    while (cut > 0 && !is_separator(path[cut - 1])) --cut;
    std::string_view name = path.substr(cut);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

std::optional<std::string_view> note_path_extension(std::string_view path) {
    auto name = note_path_name(path);
    if (!name) return std::nullopt;
    std::size_t dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name->substr(dot + 1);
}

std::optional<std::string_view> note_path_stem(std::string_view path) {
    auto name = note_path_name(path);
    if (!name) return std::nullopt;
    std::size_t dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name;
    return name->substr(0, dot);
}

bool is_note_path(std::string_view path) {
    auto ext = note_path_extension(path);
    if (!ext || !is_utf8(*ext)) return false;
    static constexpr std::array<std::string_view, 3> kinds{"md", "markdown", "txt"};
    for (auto kind : kinds) {
        if (vault::equals_ascii_nocase(*ext, kind)) return true;
    }
    return false;
}

bool stem_matches(std::string_view path, std::string_view name) {
    auto stem = note_path_stem(path);
    if (!stem) return false;
    return vault::equals_ascii_nocase(vault::lossy_utf8(*stem), name);
}

bool can_move_into(const std::filesystem::path& item, const std::filesystem::path& folder) {
    // The folder is the item or lies below it when it starts with all of the item's components.
    auto i = item.begin();
    auto f = folder.begin();
    for (; i != item.end() && f != folder.end(); ++i, ++f) {
        if (*i != *f) break;
    }
    if (i == item.end()) return false;
    if (!item.has_parent_path()) return true;
    return folder.compare(item.parent_path()) != 0;
}

namespace vault {

namespace {

// At byte i: the length of the valid sequence there (complete), or of the longest prefix of
// one (not complete), which is replaced by a single U+FFFD; at least 1.
std::size_t utf8_prefix_length(std::string_view s, std::size_t i, bool& complete) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    complete = false;
    if (c < 0x80) {
        complete = true;
        return 1;
    }
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    if (i + 1 >= s.size() || b(i + 1) < lo || b(i + 1) > hi) return 1;
    std::size_t k = 2;
    while (k < n && i + k < s.size() && (b(i + k) & 0xC0) == 0x80) ++k;
    complete = k == n;
    return k;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    if (is_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        bool complete = false;
        std::size_t n = utf8_prefix_length(bytes, i, complete);
        if (complete) {
            out.append(bytes.substr(i, n));
        } else {
            out += "\xEF\xBF\xBD";
        }
        i += n;
    }
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace vault

}  // namespace tavrik
