#include "core/vault/note_path.h"

#include <array>

#include "shared/utf8.h"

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
    // A stem in UTF-8 is its own lossy form: a folder's walk for its note copies no name.
    if (is_utf8(*stem)) return vault::equals_ascii_nocase(*stem, name);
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
