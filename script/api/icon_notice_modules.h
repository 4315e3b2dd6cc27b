#pragma once
// `tavrik::icons` (a picture or a drawing for an icon the manifest leaves to the script) and
// `tavrik::notices` (short notices headed by the plugin's name, at most a few in a while).

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

// The most bytes of an icon's picture.
inline constexpr std::size_t kMaxIconPictureBytes = 262'144;

Result<void> install_icons_module(Module& module);
Result<void> install_notices_module(Module& module, const PermissionSet& permissions);

}  // namespace tavrik::script::api
