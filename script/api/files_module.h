#pragma once
// `tavrik::files`: the plugin's own files folder (read, write, list, remove, rename, usage),
// opening and showing a file of it in the application, zip archives, and, with their
// permissions, the files the user picks and the save dialog.

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_files_module(Module& module, const PermissionSet& permissions);

}  // namespace tavrik::script::api
