#pragma once
// The controls a plugin's line and its view end in: whether it runs (a switch, a Review
// button or "Runs nothing"), its action buttons, the width both take, and the phrases naming
// the looks a plugin adds. Every decision becomes a SettingsAction or a page path.

#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "plugin/installed_plugins.h"
#include "ui/kit/gui/response.h"
#include "ui/pages/plugins/plugin_facts.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

// The state control of a loaded plugin, right-aligned in `rect` on its middle height; the
// control's left edge.
float plugin_state_control(PageContext& context, const PluginManifest& manifest, const ImRect& rect);
// The action buttons from `right` leftwards, each 8 apart, centred on `centre_y`.
void plugin_actions(PageContext& context, const InstalledPlugin& plugin, bool narrow, float right, float centre_y);
// What plugin_state_control and plugin_actions take together, with their gaps.
float plugin_row_trailing_width(const KitContext& kit, const Grants& grants, const InstalledPlugin& plugin,
                                bool narrow);
// One action button ending at `right`: icon and label, or the icon alone with a hover text
// when narrow. Its width is returned through `width`.
Response plugin_button(const KitContext& kit, std::string_view plugin_id, Icon icon, std::string_view label,
                       std::string_view hover, bool narrow, float right, float centre_y, float& width);

// Phrases naming the looks the manifest adds, in a fixed order: themes, an icon pack,
// icons, syntax, colours, languages.
std::vector<std::string> looks_summary(const PluginManifest& manifest);

// The text at 13 pt, weight 600 is this wide.
float label_width(const KitContext& kit, std::string_view label);

}  // namespace tavrik
