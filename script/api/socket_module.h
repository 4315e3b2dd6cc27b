#pragma once
// `tavrik::ipc`: a plugin script's local sockets. `connect` opens a socket its manifest names
// and the user granted; the `Socket` handle sends, closes and tells its name and whether it is
// open; every happening on it reaches the script's handler as a `Happening`.

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_ipc_module(Module& module, const PermissionSet& permissions);

}  // namespace tavrik::script::api
