#pragma once
// The icon of a file or folder in the sidebar, the favourites and the file lists, with the
// active icon pack's file looks and pictures. Both answer straight from the built-in table
// while neither the pack nor the custom-icon picture table holds any picture.

#include <optional>
#include <string_view>

#include "ui/kit/paint/icon_pack.h"

namespace tavrik {

// The pack's look for a file key (lowered in ASCII); none for an empty key or no looks.
std::optional<FileLookEntry> pack_file_look(const IconPack& pack, std::string_view key);
// Whether the pack has a picture for the icon, or the custom icon a registered picture.
bool has_icon_picture(const IconPack& pack, Icon icon);
// A file by its vault path: the pack's look, a pack picture named "file-" and the key, what
// the file is (note, board, drawing, picture), its file kind, else `Attachment`.
Icon file_icon(const IconPack& pack, std::string_view path);
// A folder by its name: a picture named "folder-" and the name's key (with "-open" first
// when open), else `Folder` or `FolderOpen`.
Icon folder_icon(const IconPack& pack, std::string_view name, bool open);

}  // namespace tavrik
