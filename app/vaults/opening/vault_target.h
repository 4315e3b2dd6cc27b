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

#include "app/process/vault/kept_key.h"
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


// Opens the vault file with the key kept on this computer (the kept-key slot of its head).
Result<std::shared_ptr<SealedFs>> open_with_kept_key(const std::filesystem::path& location, const VaultKey& key);

// Opens what the location names: a folder at once, an encrypted vault at once when this
// computer kept its key (else the unlock dialog), a remote vault through the remote host.
// The outcome is the new vault, a pending dialog or a notice.
void open_vault_target(App& app, const std::filesystem::path& location, double now);

}  // namespace tavrik
