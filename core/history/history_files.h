#pragma once
// File access of the history store and the kept undo files. Writes and appends are confined
// to the vault: on a vault of disk files no component of the target below the root may be a
// link, so a planted symlink cannot redirect a write outside the vault.

#include <string>
#include <string_view>
#include <vector>

#include "fs/fs.h"
#include "shared/result.h"

namespace tavrik {

// Replaces the file whole (atomically on disk); parent folders are made.
Result<void> write_confined(Fs& fs, std::string_view path, std::string_view bytes);

// Appends, creating the file and its parent folders when missing.
Result<void> append_confined(Fs& fs, std::string_view path, std::string_view bytes);

// Every file below the folder at any depth, links skipped; a missing folder gives nothing.
FsResult<std::vector<std::string>> files_below(Fs& fs, std::string_view folder);

}  // namespace tavrik
