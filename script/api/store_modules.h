#pragma once
// `tavrik::store` (the plugin's own data in its store file), `tavrik::settings` (the values
// of the settings its manifest declares, and suggestions for their fields) and
// `tavrik::secrets` (texts in the keychain). Every change reads the store file, changes it
// and writes it whole through the host's store transaction.

#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_store_module(Module& module);
Result<void> install_settings_module(Module& module);
Result<void> install_secrets_module(Module& module);

}  // namespace tavrik::script::api
