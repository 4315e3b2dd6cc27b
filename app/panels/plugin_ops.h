#pragma once
// Small operations around plugins and the note in front: restarting a plugin, asking the note's
// editor to look at its spelling again, the plugin part of a context menu, and closing the note
// tabs a plugin owns.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/area_state/context_menu.h"

namespace tavrik {

struct App;

// Stops the plugin's script and starts it again.
void restart_plugin(App& app, std::string_view plugin_id);

// The note in front looks at its spelling again (after a word list changed) and takes the
// keyboard back. Without a note in front nothing happens.
void queue_editor_command(App& app);

// A menu item a plugin contributed to a zone of a context menu.
struct PluginMenuItem {
    std::string plugin_id;
    std::string zone;
    MenuEntry entry;
};

// Appends the zone's contributed items: a separator first when there are any; then per plugin, in
// the order of its first item, its one item as it is, or several under a submenu named
// `display_name(plugin id)`.
void show_plugin_menu_items(const std::vector<PluginMenuItem>& contributed, std::string_view zone,
                            const std::function<std::string(std::string_view)>& display_name,
                            std::vector<MenuEntry>& entries);

// Saves and closes every note tab the plugin owns; a note whose save fails stays open with the
// "couldn't save" dialog.
void close_notes_under(App& app, std::string_view plugin_id, double now);

}  // namespace tavrik
