#pragma once
// Data formats for scripts: TOML text to a JSON tree and plain data to TOML, plain data as
// compact JSON.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/value/value.h"
#include "shared/result.h"

namespace tavrik::script {

// A TOML document (at most 1 MB) as a JSON tree, or the reader's description of its fault.
Result<nlohmann::json> toml_to_json(std::string_view text);
// An object as a TOML document: each entry one line, nested objects as inline tables.
Result<std::string> data_to_toml(const PlainData& data);

// Plain data as compact JSON: no blanks, keys in byte order, a float that isn't finite null.
Result<std::string> data_json_text(const PlainData& data);

}  // namespace tavrik::script
