#pragma once
// `tavrik::preview` (what a declared preview shows), `tavrik::tex` (the script's math macros)
// and `tavrik::blocks` (fenced blocks of a declared language the script draws).

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_preview_module(Module& module);
Result<void> install_tex_module(Module& module);
Result<void> install_blocks_module(Module& module, const PermissionSet& permissions);

}  // namespace tavrik::script::api
