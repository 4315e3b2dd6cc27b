#pragma once
// The modules that reach past the script: `tavrik::clipboard`, `tavrik::net` (requests to the
// sites the manifest names, percent-encoding) and `tavrik::accounts` (the sign-ins it
// declares).

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_clipboard_module(Module& module, const PermissionSet& permissions);
Result<void> install_net_module(Module& module, const PermissionSet& permissions);
Result<void> install_accounts_module(Module& module, const PermissionSet& permissions);

}  // namespace tavrik::script::api
