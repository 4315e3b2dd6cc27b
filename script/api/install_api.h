#pragma once
// The script API a plugin's script is compiled against: the root module `tavrik` and the
// modules under it, each left out, or stripped of functions, when the plugin doesn't hold the
// permission that opens it. The 41 modules come in one fixed order; the first 18 are there
// for every plugin.

#include <string>
#include <vector>

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "script/runtime/script_services.h"
#include "shared/result.h"

namespace tavrik::script::api {

// The API's modules for these permissions, in order; the first registration error instead.
Result<std::vector<Module>> build_api(const PermissionSet& permissions);

// The installer the script host and `tavrik plugin check` compile plugin scripts with.
ModuleInstaller api_installer();
// The installer list a script's services hold: the API alone.
std::vector<ModuleInstaller> api_installers();

// Adds the functions to the module in order; a name twice is the engine's conflict.
Result<void> add_functions(Module& module, std::vector<NativeFunction> functions);

}  // namespace tavrik::script::api
