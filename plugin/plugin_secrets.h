#pragma once
// A plugin's secrets: named texts kept in the application's secret store under
// "{plugin id}/{name}", their names listed in the plugin's store so that all of them can be
// found and deleted when the plugin goes. Changing the list changes the Store in memory;
// saving it is the caller's.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/secrets/secret_store.h"
#include "plugin/store_file.h"
#include "shared/result.h"

namespace tavrik {

inline constexpr std::size_t kMaxSecretBytes = 16384;

// The plugin id with the secret store.
struct SecretHandle {
    std::string plugin_id;
    std::shared_ptr<SecretStore> store;
};

// 1 to 128 bytes of ASCII letters, digits, "_", "-" and "."; also the rule of store keys.
bool is_store_key(std::string_view name);

Result<std::optional<std::string>> read_secret(const SecretHandle& handle, std::string_view name);
// Writes the secret and lists its name.
Result<void> write_secret(const SecretHandle& handle, Store& store, std::string_view name, std::string_view value);
// Deletes the secret and drops its name from the list.
Result<void> delete_secret(const SecretHandle& handle, Store& store, std::string_view name);
// Writes the secret without listing it.
Result<void> write_keychain_entry(const SecretHandle& handle, std::string_view name, std::string_view value);
// Deletes every listed secret, going on past a failure: the names that failed stay listed,
// and the first failure is the result.
Result<void> delete_all_secrets(const SecretHandle& handle, Store& store);
// Deletes the secrets a plugin's store file lists; no store file, nothing to delete.
Result<void> delete_plugin_secrets(std::shared_ptr<SecretStore> store, const std::filesystem::path& config_home,
                                   std::string_view plugin_id);

}  // namespace tavrik
