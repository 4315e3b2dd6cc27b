#pragma once
// `tavrik::json`, `tavrik::toml` and `tavrik::yaml`: text in a data format to script values
// and back. Text that isn't valid in its format comes back as Err; values that can't be
// written stop the call.

#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_json_module(Module& module);
Result<void> install_toml_module(Module& module);
Result<void> install_yaml_module(Module& module);

}  // namespace tavrik::script::api
