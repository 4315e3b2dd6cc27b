#pragma once
// The vault watcher's filter of the program's own bookkeeping: the vault's state folder
// (".tavrik" as the first component below the root, at any depth) and the temporary siblings
// of atomic writes (a valid-text last component of at least 11 characters that begins with
// "." and ends ".tavrik-tmp", wherever it lies, and the ".tavrik-tmp-" names atomic_write
// writes now).

#include <filesystem>

namespace tavrik {

bool is_ignored_vault_path(const std::filesystem::path& changed, const std::filesystem::path& vault_root);

}  // namespace tavrik
