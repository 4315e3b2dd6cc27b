#pragma once
// What a vault location names, and opening it: a remote vault's marker file (extension
// "tremote"), an encrypted single-file vault (any other regular file) or a folder of notes
// (everything else, a missing path included).

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fs/sealed_fs.h"
#include "shared/result.h"

namespace tavrik {

struct App;
class SecretStore;

enum class VaultKind : std::uint8_t { Remote, Encrypted, Folder };

// True when the last component is a plain name whose extension is exactly "tremote"; a name
// that only begins with a dot has no extension.
bool has_remote_extension(const std::filesystem::path& location);
VaultKind vault_kind_of(const std::filesystem::path& location);

// The name of an encrypted vault in the secret store: its 16-byte id as 32 lower-case hex digits.
std::string vault_keep_id(const VaultId& id);
// "vault/" and the keep id: the secret store entry of the vault's kept key.
std::string kept_key_account(const VaultId& id);
// The key of a kept-key entry: exactly 64 hex digits (either case) once blanks are trimmed.
std::optional<VaultKey> kept_key_from_text(std::string_view text);
// The 16 bytes an encrypted vault records as its writer: FNV-1a-64 of the label from the
// standard basis, then from the basis with its halves swapped, each little-endian.
std::array<std::uint8_t, 16> writer_id_for(std::string_view label);

// Opens the vault file with the key kept on this computer (the kept-key slot of its head).
Result<std::shared_ptr<SealedFs>> open_with_kept_key(const std::filesystem::path& location, const VaultKey& key);

// Opens what the location names: a folder at once, an encrypted vault at once when this
// computer kept its key (else the unlock dialog), a remote vault through the remote host.
// The outcome is the new vault, a pending dialog or a notice.
void open_vault_target(App& app, const std::filesystem::path& location, double now);

}  // namespace tavrik
