#pragma once
// Bringing documents into tabs, showing a tab, closing and forgetting note tabs. Paths are
// absolute disk paths; a note outside the vault opens too, with no plugin events and no kept
// undo history.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "app/process/area_state/open_note.h"
#include "app/process/tabs/tab_groups.h"

namespace tavrik {

struct App;

inline constexpr std::size_t kClosedTabsKept = 20;
inline constexpr std::size_t kRecentNotesKept = 12;

// Opens the file in a tab, or shows the tab that has it; `permanent` false opens a preview.
// A file that cannot be read sets "Couldn't open {}: {}" and changes no tab.
void open_document(App& app, const std::filesystem::path& path, bool permanent, const OpenOptions& options,
                   double now);
// Makes an existing tab of any kind current; an unknown id changes nothing.
void place_tab(App& app, TabId tab, double now);
// Saves the note being left, puts the tab into the focused group when it is in none, makes it
// current and focused, and asks its editor for the keyboard focus. A note inside the vault goes
// first in the recent notes and the file tree opens the folders above it.
void switch_note_tab(App& app, std::size_t index, double now);
// Saves and closes; a failed save keeps the tab and raises dialog_kind::CouldntSaveNote.
void close_note_tab(App& app, std::size_t index, double now);
// Closes without saving.
void drop_note_tab(App& app, std::size_t index);
// Closes a tab of any kind; a board or drawing whose save fails stays open.
void close_tab(App& app, TabId tab, double now);
// Any vault file by its kind: notes, boards and drawings in tabs; pictures in the lightbox;
// other kinds with the desktop's program, a program file only after the OpenOutside question;
// a failed start is said.
void open_vault_file(App& app, const std::filesystem::path& path, double now);
// A tab for a view of a registered kind, made from the saved state; none for an unknown kind or
// when the maker gives no view. The tab is in no group yet.
std::optional<TabId> make_plugin_view_tab(App& app, std::string_view view_id, std::string_view saved_state);
// What a click in the sidebar names, by vault path.
void open_sidebar_item(App& app, std::string_view vault_path, double now);

// current_note from the focused group's current tab.
void refresh_current_note(App& app);
std::optional<std::size_t> note_index_of_tab(const App& app, TabId tab);
std::optional<std::size_t> note_index_of_path(const App& app, const std::filesystem::path& path);

// The notice of a board whose reading left `lost` entries or values out: it is shown read-only.
void post_read_only_board(App& app, const std::filesystem::path& path, std::size_t lost, double now);

}  // namespace tavrik
