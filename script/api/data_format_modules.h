#pragma once
// `tavrik::json`, `tavrik::toml` and `tavrik::yaml`: text in a data format to script values
// and back. Text that isn't valid in its format comes back as Err; values that can't be
// written stop the call.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/value/value.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_json_module(Module& module);
Result<void> install_toml_module(Module& module);
Result<void> install_yaml_module(Module& module);

// A TOML document (at most 1 MB) as a JSON tree, or the reader's description of its fault.
Result<nlohmann::json> toml_to_json(std::string_view text);
// An object as a TOML document: each entry one line, nested objects as inline tables.
Result<std::string> data_to_toml(const PlainData& data);

// Plain data as compact JSON: no blanks, keys in byte order, a float that isn't finite null.
Result<std::string> data_json_text(const PlainData& data);

}  // namespace tavrik::script::api
