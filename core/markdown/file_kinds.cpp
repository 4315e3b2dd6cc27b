#include "core/markdown/file_kinds.h"

#include <initializer_list>

#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

// The text after the last "." of the whole path; none without a "." or when longer than
// every listed name.
std::optional<std::string_view> extension(std::string_view path, bool trim,
                                          std::initializer_list<std::string_view> names) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string_view ext = path.substr(dot + 1);
    if (trim) ext = trim_white(ext);
    for (std::string_view n : names) {
        if (equals_ignore_ascii_case(ext, n)) return ext;
    }
    return std::nullopt;
}

}  // namespace

std::optional<MediaKind> media_kind(std::string_view path) {
    if (extension(path, false, {"flac", "wav", "mp3", "ogg", "oga"})) return MediaKind::Audio;
    if (extension(path, false, {"webm", "mp4", "mov", "mkv", "m4v"})) return MediaKind::Video;
    return std::nullopt;
}

bool is_image_path(std::string_view path) {
    return extension(path, false, {"jpeg", "webp", "avif", "jpg", "png", "gif", "svg", "bmp"}).has_value();
}

bool is_pdf_path(std::string_view path) { return extension(path, true, {"pdf"}).has_value(); }

bool has_drawing_extension(std::string_view path) {
    return extension(path, true, {"excalidraw"}).has_value();
}

bool is_board_embed_path(std::string_view path) {
    return path.find('#') == std::string_view::npos && extension(path, true, {"canvas"}).has_value();
}

std::optional<std::string> relative_to_vault(const std::filesystem::path& root,
                                             const std::filesystem::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end()) break;  // trailing separator
        if (p == path.end() || *r != *p) return std::nullopt;
    }
    std::string out;
    bool any = false;
    for (; p != path.end(); ++p) {
        const std::string c = p->string();
        if (c.empty() && std::next(p) == path.end()) break;
        if (c.empty() || c == "." || c == ".." || c.find('\\') != std::string::npos ||
            c.find(':') != std::string::npos || c == "/")
            return std::nullopt;
        if (any) out += '/';
        out += c;
        any = true;
    }
    if (!any) return std::nullopt;
    return out;
}

bool is_same_or_inside(std::string_view path, std::string_view folder) {
    if (path == folder) return true;
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
}

}  // namespace tavrik
