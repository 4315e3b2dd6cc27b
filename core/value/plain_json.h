#pragma once
// Plain data to and from JSON values. JSON has a null, plain data has none: reading drops
// nulls (inside lists and maps they are left out), writing turns non-finite floats into null.
// Integers and floats stay apart both ways: 5 writes as 5, 5.0 as 5.0.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/value/value.h"
#include "shared/result.h"

namespace tavrik {

// The refusal of every depth-limited conversion of plain data.
std::string data_depth_error();

// Plain data to JSON; fails with data_depth_error() for anything deeper than MAX_DATA_DEPTH
// (callers pass depth 0).
Result<nlohmann::json> data_to_json(const PlainData& data, int depth = 0);

// data_to_json at depth 0, or null when that fails.
nlohmann::json data_to_json_or_null(const PlainData& data);

// JSON to plain data: nothing for a null; nulls inside arrays and objects are left out. An
// unsigned integer above the signed range becomes the nearest float. No depth limit.
std::optional<PlainData> json_to_data(const nlohmann::json& json);

}  // namespace tavrik
