#pragma once
// `tavrik::view` and `tavrik::canvas`: constructors of view parts, icon shapes and motions
// as plain script objects (a `kind` and the arguments under fixed keys), keyframe motions
// checked as the icon reader checks them, and the easing curves. Nothing here reaches the
// application.

#include <string_view>
#include <utility>
#include <vector>

#include "core/value/value.h"
#include "script/module.h"
#include "script/vm.h"
#include "shared/result.h"

namespace tavrik::script::api {

// One key of a part being built: its converted value, or why the conversion failed.
using PartField = std::pair<std::string_view, Result<PlainData>>;

// An object of `kind` and the fields in order (a later key replaces an earlier one) as a script
// value; the first failed field fails it with "view::<kind>: <why>".
Result<Value> make_view_part(Vm& vm, std::string_view kind, const std::vector<PartField>& fields);
// The same with "canvas::<kind>: " before a failure.
Result<Value> make_canvas_object(Vm& vm, std::string_view kind, const std::vector<PartField>& fields);
// A "header" part: `icon` as the script gave it, `title`, `subtitle`.
Result<Value> make_header_object(Vm& vm, const Value& icon, std::string_view title, std::string_view subtitle);
// An "empty" part: `icon`, `title`, `body`.
Result<Value> make_empty_object(Vm& vm, const Value& icon, std::string_view title, std::string_view body);

Result<void> install_view_module(Module& module);
Result<void> install_canvas_module(Module& module);

}  // namespace tavrik::script::api
