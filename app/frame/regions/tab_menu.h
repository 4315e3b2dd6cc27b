#pragma once
// The right-click menus of a tab (closing, splitting and moving it, the note's own entries, the
// file's place on disk, and what plugins add for the zone "tab") and of a pinned panel's
// button in the title bar.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/area_state/context_menu.h"
#include "app/process/tabs/tab_groups.h"
#include "core/value/value.h"

namespace tavrik {

struct App;

struct TabMenuEntry {
    TabMenuAction action = TabMenuAction::Separator;
    std::string label;  // empty for a separator
    std::optional<std::string> shortcut;
    friend bool operator==(const TabMenuEntry&, const TabMenuEntry&) = default;
};

// The entries for the tab, in order; empty for a tab no document has.
std::vector<TabMenuEntry> tab_menu_entries(const App& app, TabId tab);

// The menu of a pinned panel's button: open or hide it, the notices' own entries, unpin.
std::vector<TabMenuEntry> panel_button_menu_entries(const App& app, std::string_view panel,
                                                    std::optional<std::string_view> shown);

// What the plugin items of the tab menu are handed: "title" (the tab's title) and, for a path
// inside the open vault, "path" (its vault path).
PlainData tab_menu_target(const App& app, TabId tab);

// Each menu whole: the entries above, then the plugin items of the zone "tab", or of a plugin
// panel's own menu "panel/own/{key}" (its own plugin's alone). Empty for a tab no document has.
std::vector<MenuEntry> tab_menu(const App& app, TabId tab);
std::vector<MenuEntry> panel_button_menu(App& app, std::string_view panel);

// The menus made the application's one context menu, at a screen point, at frame time `now`.
void open_tab_menu(App& app, TabId tab, float x, float y, double now);
void open_panel_button_menu(App& app, std::string_view panel, float x, float y, double now);

// What a picked entry of either menu does: to the tab `tab`, or to the panel `panel`. A tab or
// panel that is gone by then changes nothing.
void run_tab_menu_action(App& app, TabMenuAction action, TabId tab, std::string_view panel, double now);

}  // namespace tavrik
