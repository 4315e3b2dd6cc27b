#pragma once
// Carrying out the item actions of the context menus (file tree, favourites, tags, tab strip,
// title bar, the editor's spelling and link entries) and of the commands that act on an item.

#include <filesystem>
#include <string_view>
#include <variant>

#include "app/process/area_state/note_action_kinds.h"
#include "app/process/tabs/tab_groups.h"

namespace tavrik {

struct App;
struct CommandGui;



void run_item_action(App& app, CommandGui& gui, const ItemAction& action, double now);
// For menus drawn outside a command's frame: the two actions that run commands (panels and the
// reading view) touch nothing of the window the runner reports.
void run_item_action(App& app, const ItemAction& action, double now);

// "Create folder note": "{name}.md" in the folder holding its heading, opened, the folder shown
// open in the file tree.
void create_folder_note(App& app, const std::filesystem::path& folder, double now);

// Opens the file with the system's program; a program file only after the "open outside"
// question; "“{}” is inside this vault, so another app can't open it" when it has no file of
// its own on disk.
void open_with_system(App& app, const std::filesystem::path& path, double now);

// Moves the tab to the end of the group after its own in layout order (wrapping round) and
// shows it; a single group keeps it where it is.
void move_tab_to_next_group(App& app, TabId tab, double now);

// Splits the tab's group, the tab going into a new group on the right (or below).
void split_with_tab(App& app, TabId tab, bool down, double now);

// The palette searching for the tag: "#tag ".
void show_notes_tagged(App& app, std::string_view tag);

}  // namespace tavrik
