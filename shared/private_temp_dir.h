#pragma once
// A temporary folder only this user can enter: made by mkdtemp (mode 0700, a name nobody can
// guess) under $XDG_RUNTIME_DIR when that is an absolute folder, else under /tmp. Never a
// predictable name in a shared folder.

#include <filesystem>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

// Where private temporary folders are made: $XDG_RUNTIME_DIR when that is an absolute folder,
// else /tmp.
std::filesystem::path private_temp_root();

// The folder is named "{prefix}-XXXXXX"; the prefix may hold no "/".
Result<std::filesystem::path> private_temp_dir(std::string_view prefix);

}  // namespace tavrik
