#include "ui/looks/icons/file_icons.h"

#include <string>

#include "core/markdown/file_kinds.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "plugin/manifest/file_kind.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {
namespace {

bool any_pictures(const IconPack& pack) { return !pack.pictures.empty() || any_custom_icon_pictures(); }

std::optional<Icon> pictured(const IconPack& pack, const std::string& name) {
    std::optional<Icon> icon = icon_from_name(name);
    if (icon && has_icon_picture(pack, *icon)) return icon;
    return std::nullopt;
}

}  // namespace

std::optional<FileLookEntry> pack_file_look(const IconPack& pack, std::string_view key) {
    if (pack.files.empty() || key.empty()) return std::nullopt;
    auto it = pack.files.find(mdtext::lower_ascii(key));
    if (it == pack.files.end()) return std::nullopt;
    return it->second;
}

bool has_icon_picture(const IconPack& pack, Icon icon) {
    if (pack.pictures.contains(icon)) return true;
    return icon.is_named() && custom_icon_picture_exists(icon.custom);
}

Icon file_icon(const IconPack& pack, std::string_view path) {
    const std::optional<std::string_view> key = file_kind_key(path);
    if (key) {
        if (auto look = pack_file_look(pack, *key); look && look->icon) return *look->icon;
        if (any_pictures(pack))
            if (auto icon = pictured(pack, "file-" + mdtext::lower_ascii(*key))) return *icon;
    }
    if (is_note_path(path)) return Icon(IconKind::File);
    if (is_board_file(path)) return Icon(IconKind::Canvas);
    if (is_drawing_file(path)) return Icon(IconKind::Pen);
    if (is_image_path(path)) return Icon(IconKind::Image);
    if (key) {
        if (auto kind = kind_of_extension(*key)) {
            switch (*kind) {
            case FileKind::Code: return Icon(IconKind::FileCode);
            case FileKind::Shell: return Icon(IconKind::FileShell);
            case FileKind::Data: return Icon(IconKind::FileData);
            case FileKind::Text: return Icon(IconKind::FileText);
            case FileKind::Archive: return Icon(IconKind::FileArchive);
            case FileKind::Sound: return Icon(IconKind::Music);
            case FileKind::Film: return Icon(IconKind::Film);
            }
        }
    }
    return Icon(IconKind::Attachment);
}

Icon folder_icon(const IconPack& pack, std::string_view name, bool open) {
    const Icon fallback = open ? Icon(IconKind::FolderOpen) : Icon(IconKind::Folder);
    if (!any_pictures(pack)) return fallback;
    std::string key = lower_text(mdtext::trim_white(name));
    for (char& c : key)
        if (c == ' ') c = '-';
    if (open)
        if (auto icon = pictured(pack, "folder-" + key + "-open")) return *icon;
    if (auto icon = pictured(pack, "folder-" + key)) return *icon;
    return fallback;
}

}  // namespace tavrik
