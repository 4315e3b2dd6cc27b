#pragma once
// `tavrik::events`: handlers on the application's events (on, off), the script's own
// channels, and, with their permissions, what it shares with other plugins and what it hears
// from them.

#include <optional>
#include <string>
#include <string_view>

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_events_module(Module& module, const PermissionSet& permissions);

// Whether a name or pattern covers at least one event a script can hear.
bool names_known_event(std::string_view name);

}  // namespace tavrik::script::api
