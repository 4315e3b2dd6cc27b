#pragma once
// The key an encrypted vault keeps on this computer: its name in the secret store and its text
// form there, and the writer id a vault records.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fs/vault_file.h"

namespace tavrik {

// The name of an encrypted vault in the secret store: its 16-byte id as 32 lower-case hex digits.
std::string vault_keep_id(const VaultId& id);
// "vault/" and the keep id: the secret store entry of the vault's kept key.
std::string kept_key_account(const VaultId& id);
// The key of a kept-key entry: exactly 64 hex digits (either case) once blanks are trimmed.
std::optional<VaultKey> kept_key_from_text(std::string_view text);
// The entry's text for a key: 64 lower-case hex digits, two per byte in byte order.
std::string kept_key_text(const VaultKey& key);
// The 16 bytes an encrypted vault records as its writer: FNV-1a-64 of the label from the
// standard basis, then from the basis with its halves swapped, each little-endian.
std::array<std::uint8_t, 16> writer_id_for(std::string_view label);

}  // namespace tavrik
