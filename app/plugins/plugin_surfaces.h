#pragma once
// The side panels and tab views plugins' scripts add: registered under the plugin's ids with a
// palette command each, listed per plugin so a stopped script's go with it, and the panels
// drawn from the views their scripts describe.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/surface_kind.h"

struct ImRect;

namespace tavrik {

struct App;
struct PanelKind;

// Panels: "plugin/key", toggled by "panel.toggle.plugin/key"; tabs: "plugin.plugin.key", opened
// by "view.open.plugin.plugin.key". Registering again replaces the title and icon in place.
void register_plugin_surface(App& app, std::string_view plugin, script::PluginSurfaceKind kind, std::string_view key,
                             std::string_view title, const std::optional<std::string>& icon, bool wide);
// The tab view "plugin.plugin.key": the script's view, inset unless `wide`. Registering again
// replaces it and moves it last.
void register_plugin_view(App& app, std::string_view plugin, std::string_view key, std::string_view title, bool wide);
void remove_plugin_view(App& app, std::string_view id);
// Takes out the surface, its command and the items of its menu; nothing for an unknown one.
void remove_plugin_surface(App& app, std::string_view plugin, script::PluginSurfaceKind kind, std::string_view key);
// Takes out every surface the plugin added.
void forget_plugin_surfaces(App& app, std::string_view plugin);

// A panel among the plugins' that the program draws itself: `draw` runs inside the panel's
// scrolling region; without one the plugin's view under the panel's key is drawn, as for a
// script's panel. Registering the id again replaces it in place.
void register_drawn_panel(App& app, PanelKind panel, std::function<void(App&)> draw);

// The panels plugins registered, in the order first registered.
const std::vector<PanelKind>& plugin_panels(const App& app);
// Draws a plugin's registered panel from its script's view; false for a panel it doesn't know.
bool show_plugin_panel(App& app, const PanelKind& panel, const ImRect& area);

}  // namespace tavrik
