#pragma once
// Script values to and from plain data and JSON. Each runs on the thread of the script whose
// values it handles; callers pass depth 0. Failures are texts the script sees as the error of
// the function it called; values made for the script are charged to its memory allowance.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/value/value.h"
#include "script/value.h"
#include "shared/result.h"

namespace tavrik::script {

class Vm;

// A script value as plain data: booleans, integers, floats, strings, vectors and objects of
// those; a value of one of the ten `tavrik` enumerations becomes its name. Unit (a value
// that was never produced) and every other kind is refused; a failing item or entry prefixes
// the text with "item N: " or "key: ".
Result<PlainData> value_to_data(const Vm& vm, const Value& value, int depth = 0);

// A view a script built with an `on_click` in one of its parts: clicks are answered by the
// panel's, tab's, dialog's or card's own `on_click` through the part's `target`, so that key
// would do nothing (or, holding a function, not be kept). What to say then; none otherwise.
std::optional<std::string> view_click_fault(const Value& view, int depth = 0);

// Plain data as a new script value.
Result<Value> data_to_value(Vm& vm, const PlainData& data, int depth = 0);

// A JSON value as a new script value: null becomes None, an unsigned integer above the
// signed range the nearest float.
Result<Value> json_to_value(Vm& vm, const nlohmann::json& json, int depth = 0);

// Plain data as text: a text as it is, booleans as "true" or "false", numbers in decimal, a
// list's items the same way joined with ", ", an object as the empty text.
std::string data_to_text(const PlainData& data);

// The refusal of the unit value.
std::string nothing_kept_error();

}  // namespace tavrik::script
