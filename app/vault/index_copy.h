#pragma once
// The copy of each vault's note index that the application keeps in the configuration home:
// "indexes/{16 hex digits of the FNV-1a hash of the vault path}.tdx".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/vault/vault_index.h"

namespace tavrik {

std::optional<std::filesystem::path> index_file_path(const std::filesystem::path& vault);
// The file's bytes after queued state-file writes settled; empty when it is missing.
std::string read_index_bytes(const std::filesystem::path& index_file);
// Always an index: bytes for another root, or damaged ones, give an empty one.
VaultIndex index_from_bytes(std::string_view bytes, std::string_view root_text, const std::filesystem::path& vault);
// The bytes of the index file for this vault.
std::string index_to_bytes(const VaultIndex& index, std::string_view root_text);

}  // namespace tavrik
