#pragma once
// The smaller requests of plugin scripts: cards on vault items, panel badges and math macros.

#include <string_view>

#include "script/runtime/host_request.h"

namespace tavrik {

struct App;

// A script defines at most this many math macros.
inline constexpr std::size_t kScriptMathMacros = 64;

// Adds (or moves to the end, replaced) the plugin's card kind; only with ui and notes.read.
void add_vault_card(App& app, std::string_view plugin, const script::req::AddVaultCard& card);
void remove_vault_card(App& app, std::string_view plugin, std::string_view key);

// The count on the plugin panel's badge; none for a cleared flag or a count of 0.
void set_plugin_panel_badge(App& app, std::string_view plugin, const script::req::PanelBadge& badge);

// Defines, replaces or (without a text) removes one of the script's math macros, then rebuilds
// the macro text the formulas use; a 65th name is refused with a warning.
void define_script_math_macro(App& app, std::string_view plugin, const script::req::MathMacro& macro);

}  // namespace tavrik
