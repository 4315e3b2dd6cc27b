#pragma once
// The JSON value documents keep for the members they do not own: null, boolean, number, text,
// array or object. A number keeps the form it was read in (unsigned 64-bit, negative 64-bit or
// 64-bit float) and is written back in it; an object keeps its keys in ascending byte order of
// their UTF-8 text, and setting an existing key replaces its value.

#include <nlohmann/json.hpp>

namespace tavrik {

using JsonValue = nlohmann::json;
using JsonObject = JsonValue::object_t;

}  // namespace tavrik
