#pragma once
// `tavrik::log`: debug, info, warn and error, each queuing one line for the application's
// log at its level. The text goes whole; the application cuts and rate-limits it.

#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_log_module(Module& module);

}  // namespace tavrik::script::api
