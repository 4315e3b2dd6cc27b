#pragma once
// Changing and reading a plugin's Store in memory: the script's own entries within the
// store's size, setting values checked against their declarations, secret text settings
// kept in the secret store, and the version that last started. Loading and saving the file
// are the callers'.

#include <string>
#include <string_view>
#include <vector>

#include "core/value/value.h"
#include "plugin/plugin_secrets.h"
#include "plugin/settings/plugin_setting.h"
#include "plugin/store_file.h"
#include "shared/result.h"

namespace tavrik {

// The most bytes the store text may hold after a change of `data`.
inline constexpr std::size_t kMaxStoreBytes = 1048576;

// Puts an entry of `data`; the store stays as it was when refused.
Result<void> store_set(Store& store, std::string_view key, Value value);

// Puts a declared, not secret setting's value in its checked form.
Result<void> set_setting_value(Store& store, const std::vector<PluginSetting>& settings, std::string_view key,
                               const Value& value);

// The stored value when it still fits the declaration, else the default.
Value stored_setting_value(const Store& store, const PluginSetting& setting);

// A secret text setting's value from the secret store, else the default.
Value secret_setting_value(const SecretHandle& handle, const PluginSetting& setting);

// Writes a secret text setting's text, or deletes it when the text is empty.
Result<void> set_secret_setting(const SecretHandle& handle, Store& store, const PluginSetting& setting, std::string_view text);

void set_store_version(Store& store, std::string version);

}  // namespace tavrik
