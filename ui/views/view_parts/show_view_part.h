#pragma once
// Drawing a plugin view's parts, one frame at a time, and recording what the user did to
// them in the view's `ViewRenderState`: clicks by target, changed values, commands, typed
// queries. Also the pieces the renderer shares with lists of script-made entries: the plugin
// icon rule, row actions, the secret and suggesting fields and the clickable view row.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/views/view_parts/view_part.h"
#include "ui/views/view_parts/view_render_state.h"

namespace tavrik {

// Draws the part at the current place of the layout.
void show_view_part(const KitContext& kit, std::string_view plugin, const ViewPart& part, ViewRenderState& state);

// A plugin's icon name: its own icon ("plugin.name"), then any icon of that name, else "plugin".
Icon resolve_plugin_icon(std::string_view plugin, std::string_view name);
// An action's icon: any icon of that name, else "plugin".
Icon resolve_action_icon(std::string_view name);
// A colour text of a part: "#hex", a theme colour key, or the plugin's own "plugin/key".
std::optional<Color32> view_color(const Theme& theme, std::string_view plugin, const std::optional<std::string>& text);
// "soft", "primary", "danger" and "tag"; anything else is plain.
Tone view_tone(std::string_view text);

// x with one decimal when it has a fraction, then the unit (after a blank when it starts with a
// letter or digit): "3.5 kg", "40%".
std::string format_amount(std::string_view unit, double x);
// A range's end: one decimal, or whole from 100 up or when within 1e-9 of a whole; the unit
// joined: "3kg", "123", "2.3".
std::string range_value_text(double x, std::string_view unit);

// The automatic id of the next part that takes one.
Id next_auto_id(ViewRenderState& state);

// Draws a row's actions at its right end; the x where the row's own content must end.
float show_row_actions(const KitContext& kit, const ImRect& row, Id base, std::span<const ActionItem> actions,
                       bool row_hovered, std::optional<Color32> backdrop, ViewRenderState& state);
// The hidden-text field: its text when Enter is pressed on a non-empty text (taken out and
// wiped from the field's memory).
std::optional<std::string> secret_input(const KitContext& kit, Id id, std::string_view hint, ViewRenderState& state);
// The field that asks the script for suggestions while the user types.
void suggest_input(const KitContext& kit, std::string_view plugin, Id id, std::string_view hint,
                   std::string_view target, ViewRenderState& state);
// A view part drawn as one clickable entry of a list; what the part itself would send is dropped.
bool view_card_button(const KitContext& kit, std::string_view plugin, const ViewPart& part, bool selected, Id id);

// The pause after the last key before a suggesting field asks.
inline constexpr double kSuggestPause = 0.25;

// Column counts of the responsive grid and the metrics grid.
std::size_t grid_columns(float width, float gap, float min, std::size_t items);
std::size_t metric_columns(float width);

}  // namespace tavrik
