#pragma once
// The bodies of the interface modules' functions and handle methods: panels and tabs made,
// shown, badged, refreshed and removed; their handlers kept under their keys.

#include <string>
#include <string_view>

#include "script/module.h"
#include "script/vm.h"

namespace tavrik::script::api {

// The body of `module::function` or `Type::method`; an empty body for one this build lacks.
NativeBody ui_function_body(std::string_view module, std::string_view function);
NativeBody ui_method_body(std::string_view type, std::string_view method);

// Puts an item titled by `options` in `place` under `key`, keeping `run` for when it's picked;
// gives its Entry, or the call's refusal.
bool add_place_item(Vm& vm, const std::string& place, std::string_view key, const Value& options, const Value& run,
                    Value& out);

// What the application calls a plugin's command: "plugin.<plugin id>.<key>".
std::string command_full_id(std::string_view plugin_id, std::string_view key);

}  // namespace tavrik::script::api
