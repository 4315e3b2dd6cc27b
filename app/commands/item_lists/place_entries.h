#pragma once
// Picking what plugins put into places: a plugin's own place as its script is told it, the menu
// of a plugin's tray button, and one plugin's entries in a built-in menu. Entries of a plugin
// the open vault holds back never show, though they stay in the list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/panels/plugin_ops.h"
#include "app/commands/item_lists/plugin_places.h"
#include "app/process/vault_state/zone_entry.h"
#include "core/value/value.h"
#include "app/plugins/plugin_queries.h"
#include "plugin/grants.h"

namespace tavrik {

struct App;


// The entries in "zone/{asking}/{place}" (matched byte for byte) of plugins not held back, each
// a map of "plugin", "key", "title", "icon" and, only when set, "icon_color"; in list order.
PlainData own_zone_entries(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                           std::string_view asking, std::string_view place);
PlainData own_zone_entries(const App& app, std::string_view asking, std::string_view place);

// The menu of a tray button ("tray" for a board's tray, "drawing-tray" for a drawing's): the
// button's own plugin's entries in "button/{tray}/{button}", unless it is held back. Other
// plugins' entries in that place are not shown. `value` is what the menu is for.
std::vector<PluginMenuItem> tray_button_menu_items(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                                                   std::string_view tray, std::string_view plugin,
                                                   std::string_view button, const PlainData& value);
std::vector<PluginMenuItem> tray_button_menu_items(const App& app, std::string_view tray, std::string_view plugin,
                                                   std::string_view button, const PlainData& value);

// Of a built-in menu's entries (already chosen for the menu), the plugin's, in order, each an
// item of `place`.
std::vector<PluginMenuItem> zone_menu_items(const std::vector<ZoneEntry>& menu_entries, std::string_view plugin,
                                            std::string_view place, const PlainData& value);

// Appends to a menu what plugins put into `place` (matched byte for byte), as the plain
// show_plugin_menu_items groups them, leaving out plugins held back in the open vault and, with
// `owner`, every other plugin's items; a picked item is handed `value`. Submenus are named by
// the plugin's display name.
void show_plugin_menu_items(const App& app, std::string_view place, const PlainData& value,
                            std::vector<MenuEntry>& entries, const std::optional<std::string>& owner = std::nullopt);

}  // namespace tavrik
