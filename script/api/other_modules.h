#pragma once
// The modules whose bindings come with the user-interface and vault-data parts of the API:
// each is registered with its functions' names in order, and a call answers that the
// function isn't in this build.

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_sound_module(Module& module, const PermissionSet& permissions);

}  // namespace tavrik::script::api
