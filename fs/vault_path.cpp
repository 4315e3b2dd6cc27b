#include "fs/vault_path.h"

#include <algorithm>
#include <cstdint>

#include "fs/path_parts.h"
#include "shared/utf8.h"
#include "shared/hex.h"

namespace tavrik {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        char32_t c;
        std::size_t n = decode_utf8(text, start, c);
        if (n == 0 || !is_white_space(c)) break;
        start += n;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last scalar.
        std::size_t k = end - 1;
        while (k > start && (static_cast<std::uint8_t>(text[k]) & 0xC0) == 0x80 && end - k < 4) --k;
        char32_t c;
        std::size_t n = decode_utf8(text, k, c);
        if (n == 0 || k + n != end || !is_white_space(c)) break;
        end = k;
    }
    return text.substr(start, end - start);
}

// Steps 1 to 5 of normalisation; the surviving slice, or none.
std::optional<std::string_view> normalized_slice(std::string_view text) {
    text = trim_white_space(text);
    while (text.starts_with("./")) text.remove_prefix(2);
    while (text.starts_with('/')) text.remove_prefix(1);
    while (text.ends_with('/')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = text.find('/', start);
        std::string_view part = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!is_plain_component(part)) return std::nullopt;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return text;
}

}  // namespace

bool is_plain_component(std::string_view text) {
    return !text.empty() && text != "." && text != ".." &&
           text.find_first_of("\\:") == std::string_view::npos && !has_control_character(text);
}

bool has_control_character(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return true;
    return false;
}

FsResult<void> refuse_control_characters(std::string_view path) {
    if (!has_control_character(path)) return {};
    std::string shown;
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20) shown += "\\x" + hex_encode(std::string_view(&c, 1));
        else shown += c;
    }
    return fs_error(FsErrorKind::invalid_input,
                    curly_quoted(shown) + " holds a control character, which no file name may hold");
}

FsResult<void> refuse_non_plain_path(std::string_view path) {
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..")
            return fs_error(FsErrorKind::invalid_input, curly_quoted(path) + " isn't a plain path");
        if (slash == std::string_view::npos) return {};
        start = slash + 1;
    }
}

FsResult<void> check_fs_path(std::string_view path) {
    if (auto bad = refuse_control_characters(path); !bad) return bad;
    return refuse_non_plain_path(path);
}

std::optional<std::string> normalize_vault_path(std::string_view text) {
    auto slice = normalized_slice(text);
    if (!slice) return std::nullopt;
    return std::string(*slice);
}

bool is_vault_path(std::string_view text) { return normalized_slice(text).has_value(); }

bool is_exact_vault_path(std::string_view text) {
    if (text.empty()) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = text.find('/', start);
        std::string_view part = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!is_plain_component(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::optional<std::string> join_vault_path(std::string_view base, std::string_view text) {
    auto slice = normalized_slice(text);
    if (!slice) return std::nullopt;
    std::string out;
    out.reserve(base.size() + 1 + slice->size());
    out.append(base);
    out.push_back('/');
    out.append(*slice);
    return out;
}

std::string_view file_name_of(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool has_hidden_component(std::string_view path) {
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at && path[at] == '.') return true;
        at = end + 1;
    }
    return false;
}

std::string_view file_stem_of(std::string_view path) {
    std::string_view name = file_name_of(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::optional<std::string_view> extension_of(std::string_view path) {
    std::string_view name = file_name_of(path);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return std::nullopt;
    return name.substr(dot + 1);
}

std::optional<std::string> parent_of(std::string_view path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return std::string(path.substr(0, slash));
}

std::filesystem::path disk_path_of(const std::filesystem::path& root, std::string_view path) {
    std::filesystem::path out = root;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        out /= path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

std::string path_component_text(const std::filesystem::path& component) {
    return lossy_utf8(component.native());
}

std::optional<std::string> vault_path_of(const std::filesystem::path& root,
                                         const std::filesystem::path& disk_path) {
    return vault_path_of_text(root, disk_path.native());
}

std::optional<std::string> vault_path_of_text(const std::filesystem::path& root, std::string_view disk_path) {
    PathParts disk(disk_path);
    PathParts top(root.native());
    while (std::optional<std::string_view> part = top.next()) {
        // A trailing separator of the root is an empty last component.
        if (part->empty()) continue;
        if (disk.next() != part) return std::nullopt;
    }
    std::string out;
    bool any = false;
    while (std::optional<std::string_view> part = disk.next()) {
        if (part->empty()) continue;  // a trailing separator
        if (*part == "." || *part == ".." || *part == "/") return std::nullopt;
        const std::string name = lossy_utf8(*part);
        if (!is_plain_component(name)) return std::nullopt;
        if (any) out.push_back('/');
        out += name;
        any = true;
    }
    if (!any) return std::nullopt;
    return out;
}

}  // namespace tavrik
