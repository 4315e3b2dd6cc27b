#pragma once
// What the sidebar's gestures do once the tree's own actions are handled elsewhere: the vault
// menu's entries, tags, the palette, and the right-click menus of tree rows, tags, section
// headings, section items, the "New note" button and a multiple selection. A menu becomes the
// application's one context menu; picking an entry runs its item action.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/area_state/context_menu.h"
#include "ui/shell/sidebar/sidebar_action.h"

namespace tavrik {

struct App;

// The key chord bound to a built-in command, as the keymap shows it; none when unbound.
using ChordOf = std::function<std::optional<std::string>(std::string_view command)>;

struct SidebarInput {
    bool command_held = false;  // Ctrl is down in this frame
    ChordOf chord_of;           // none: no entry shows a chord
};

// The menu of a row of the file tree.
std::vector<MenuEntry> item_menu_entries(const App& app, const std::filesystem::path& path, bool folder,
                                         const ChordOf& chord_of);
std::vector<MenuEntry> tag_menu_entries(const App& app, std::string_view tag);
// The built-in rows (only "notes" has them, with a vault open), then the heading's plugin entries.
std::vector<MenuEntry> heading_menu_entries(const App& app, std::string_view section);
std::vector<MenuEntry> new_note_menu_entries(const App& app);
std::vector<MenuEntry> selection_menu_entries(const std::vector<std::filesystem::path>& paths);
// The menu of an item of a section: for favourites the target is the favourite's vault path;
// a plugin's section adds its plugin's entries, only those of `allowed_keys` when it names any.
std::vector<MenuEntry> section_item_menu_entries(const App& app, std::string_view section, std::string_view item_id,
                                                 const commands::ItemTarget& target,
                                                 const std::vector<std::string>& allowed_keys = {});

// Replaces any open menu. An empty list opens nothing and leaves an open menu as it is.
void open_context_menu(App& app, std::vector<MenuEntry> entries, float x, float y, double now);

// Carries out one sidebar gesture. False for the gestures it leaves to the caller (opening
// items, new notes, hiding the sidebar, the layout, switching vaults, revealing, the tree's
// renames and moves).
bool sidebar_menus(App& app, const SidebarAction& action, const SidebarInput& input, double now);

}  // namespace tavrik
