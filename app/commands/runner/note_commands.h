#pragma once
// The operations commands and note actions hand over to: tabs, pickers, copies of a note, the
// sidebar, and the note operations of the other files of this folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/process/tabs/tab_groups.h"

namespace tavrik {

struct App;

// Tabs.
// The next (or previous) tab of the focused group, wrapping round.
void cycle_tab(App& app, bool forward, double now);
// Closes every other tab of the tab's group, from the last to the first; with `to_the_right`
// only those after it. A note whose save fails stays open.
void close_other_tabs(App& app, TabId tab, bool to_the_right, double now);
// Moves the focused group's current tab into a new group on the right (or below).
void split_focused_group(App& app, bool down, double now);
// Closes the focused split, its tabs joining the group that takes its room.
void close_focused_split(App& app, double now);
// Opens the newest closed tab whose file still exists, dropping the others on the way.
void reopen_closed_tab(App& app, double now);
// A plugin's view in a tab; "There's no view “{}”" when none is registered under the id.
void open_plugin_view(App& app, std::string_view view_id, double now);

// Copies of a note.
void copy_note_path(App& app, const std::filesystem::path& path, double now);
// The file's text (or its plain-markdown form) on the clipboard.
void copy_note_markdown(App& app, const std::filesystem::path& path, bool plain, double now);

// The sidebar and the desktop.
void show_in_folder(App& app, const std::filesystem::path& path, double now);

// Pickers.
// The folders the items can move into, the vault's top first; "move" picker.
void pick_move_destination(App& app, std::vector<std::filesystem::path> paths, double now);
// Recently deleted, to put back ("deleted") or to delete for good ("deleted-forget").
void pick_recently_deleted(App& app, bool forget, double now);
// The templates in a picker of that id and title; without any, the status "No templates yet:
// put notes in “{}” (Settings, Daily notes, says where)".
void pick_template(App& app, std::string_view purpose, std::string_view title, double now);
void pick_icon_pack(App& app);

// New boards and drawings, at the vault's top when no folder is given.
void new_board_in(App& app, const std::optional<std::filesystem::path>& folder, double now);
void new_drawing_in(App& app, const std::optional<std::filesystem::path>& folder, double now);

}  // namespace tavrik
