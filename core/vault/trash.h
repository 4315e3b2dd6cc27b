#pragma once
// The vault's own trash, ".tavrik/trash": one folder per deleted item, named after the
// deletion time and an attempt number, holding the item and a "was" record of its origin.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/fs.h"

namespace tavrik {

struct TrashItem {
    std::string name;    // the item folder's name inside the trash
    std::string origin;  // vault path the item came from
    std::uint64_t time = 0;  // deletion time, Unix seconds

    friend bool operator==(const TrashItem&, const TrashItem&) = default;
};

// Moves the note or folder at path into a new item folder.
FsResult<TrashItem> move_to_trash(Fs& fs, std::string_view path, std::uint64_t now);

// Newest first; never fails (a missing trash is empty, items without a valid record are left out).
std::vector<TrashItem> list_trash(Fs& fs);

// Vault path of the trashed file or folder inside its item folder.
std::optional<std::string> trash_item_file(const TrashItem& item);

// Puts the item back at its origin, or beside it as "name (restored).ext" when the origin is
// taken; gives the path it was put back at.
FsResult<std::string> restore_from_trash(Fs& fs, const TrashItem& item);

// Removes an item folder for good; a name that cannot be joined does nothing.
FsResult<void> delete_from_trash(Fs& fs, std::string_view name);

}  // namespace tavrik
