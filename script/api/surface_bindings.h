#pragma once
// The bodies of the interface modules' functions and handle methods: panels and tabs made,
// shown, badged, refreshed and removed; their handlers kept under their keys.

#include <optional>
#include <string>
#include <string_view>

#include "core/value/value.h"
#include "script/module.h"
#include "script/vm.h"
#include "shared/result.h"

namespace tavrik::script::api {

// The body of `module::function` or `Type::method`; an empty body for one this build lacks.
NativeBody ui_function_body(std::string_view module, std::string_view function);
NativeBody ui_method_body(std::string_view type, std::string_view method);

// A menu item's description: its title alone, or an object of these.
struct MenuItemOptions {
    std::string title;
    std::optional<std::string> icon;
    std::optional<std::string> icon_color;
    std::optional<PlainData> card;
    std::string card_at;  // "left", "right", "above", "below", or empty for the application's choice
};
// The title (never blank), then the other options; an unknown key or a wrong kind is refused.
Result<MenuItemOptions> read_menu_item_options(const Vm& vm, const Value& value);

// Puts an item titled by `options` in `place` under `key`, keeping `run` for when it's picked;
// gives its Entry, or the call's refusal.
bool add_place_item(Vm& vm, const std::string& place, std::string_view key, const Value& options, const Value& run,
                    Value& out);

// What the application calls a plugin's command: "plugin.<plugin id>.<key>".
std::string command_full_id(std::string_view plugin_id, std::string_view key);

}  // namespace tavrik::script::api
