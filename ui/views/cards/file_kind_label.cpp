#include "ui/views/cards/file_kind_label.h"

#include <array>
#include <optional>

#include "core/markdown/file_kinds.h"
#include "shared/text_case.h"

namespace tavrik {

namespace {

// The text after the last "." of the last component; none for "..", a name without a dot
// and a name whose only dot is its first character.
std::optional<std::string_view> label_extension_of(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "..") return std::nullopt;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

struct KindRow {
    std::array<std::string_view, 8> extensions;
    std::string_view word;   // after the upper-case extension
    std::string_view label;  // the whole label, when set
    std::string_view color;
};

constexpr std::array<KindRow, 8> kind_rows{{
    {{"gz", "7z", "xz", "zip", "tar", "tgz", "rar", "zst"}, "archive", "", "yellow"},
    {{"mp3", "wav", "ogg", "m4a", "flac", "opus"}, "audio", "", "purple"},
    {{"mp4", "mov", "mkv", "avi", "webm"}, "video", "", "pink"},
    {{"txt", "yml", "xml", "log", "json", "toml", "yaml"}, "text file", "", "gray"},
    {{"pdf"}, "", "PDF document", "red"},
    {{"doc", "odt", "rtf", "docx"}, "", "Document", "blue"},
    {{"xls", "ods", "csv", "xlsx"}, "", "Spreadsheet", "green"},
    {{"ppt", "odp", "key", "pptx"}, "", "Presentation", "orange"},
}};

}  // namespace

FileKindLabel file_kind_label(std::string_view path) {
    std::optional<std::string_view> ext = label_extension_of(path);
    std::string e = ext ? lower_text(*ext) : std::string();
    std::string upper = upper_text(e);
    if (is_image_path(path)) return {upper + " image", "blue"};
    if (!ext) return {"File", "teal"};
    for (const KindRow& row : kind_rows) {
        for (std::string_view x : row.extensions) {
            if (x.empty() || x != e) continue;
            if (!row.label.empty()) return {std::string(row.label), std::string(row.color)};
            return {upper + " " + std::string(row.word), std::string(row.color)};
        }
    }
    return {upper + " file", "teal"};
}

}  // namespace tavrik
