#pragma once
// `tavrik::perf`: `start` makes a named Timer; its `stop` gives the milliseconds and counts
// them once in the plugin's timing table.

#include <string>
#include <string_view>

#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_perf_module(Module& module);

// The name trimmed, when it is 1 to 40 characters without control characters.
Result<std::string> timer_name(std::string_view name);

}  // namespace tavrik::script::api
