#pragma once
// What commands and note operations act on and how they name it: the document in front, the name shown for a vault
// item, the read-only refusal, and the palette opened as a picker.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/file_dialogs.h"
#include "app/desktop/shell.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/shell/palette/palette_state.h"

namespace tavrik {

struct App;

// The path of the document shown in the focused tab group: a note, board or drawing; none
// for a plugin view, an empty group or a tab id found nowhere.
std::optional<std::filesystem::path> focused_path(const App& app);
// The position in app.boards of the board the focused group shows; none when the tab in front
// is no board.
std::optional<std::size_t> active_tab_index(const App& app);

// The name shown for a vault item: a folder's folder-note title, else its name; a file that
// is not a note by its whole name; a note by its title, else its name without the extension.
std::string display_name(const App& app, const std::filesystem::path& path);

// The name in curly quotes, as messages show it.
std::string quoted_name(const App& app, const std::filesystem::path& path);

// True, after the status "This is only to read", when an open note tab shows the path
// read-only.
bool refuse_read_only(App& app, const std::filesystem::path& path, double now);

// True when the path lies outside the vault or the vault keeps it as a real file on disk.
bool has_disk_file(const App& app, const std::filesystem::path& path);

// Opens the palette as a picker, starting on the first item marked in use (the first item
// when none is); an open palette's state is dropped.
void open_picker(App& app, std::string_view id, std::string_view title, std::string_view placeholder, Icon icon,
                 std::vector<PickerItem> items);

// A success notice about a file written outside the vault, with "Open" and "Show in folder".
void notice_with_open(App& app, std::string_view title, const std::filesystem::path& path);

// "Couldn't {what}: there wasn't enough memory" on the status line: a job the person asked for
// on this thread (an export) that can't allocate ends with this, and the program goes on.
void tell_out_of_memory(App& app, std::string_view what, double now);

// Writes what an export made to the file the person picked, then shows `done` with "Open": a
// write that fails or can't allocate says so on the status line instead ("Couldn't {what}"), and
// so does a file that is one of the vault's own documents, which is left as it is.
void write_picked_export(App& app, const std::filesystem::path& picked, std::string_view bytes,
                         std::string_view done, std::string_view what, double now);

// The system's file dialogs, made on first use.
Dialogs& dialogs_of(App& app);
// Asks for paths with a dialog of the kind: the system's, whose answer `then` takes at once,
// or, when none can be shown, the app's own picker, whose answer `then` takes when the user
// gives it. `then` hears an empty list when the dialog is cancelled.
void choose_paths(App& app, DialogKind kind, FileDialogRequest request, DialogThen then, double now);
// The desktop's shell, made on first use.
Shell& shell_of(App& app);

// Writes the settings file when it may be written.
void persist_settings(App& app);

inline constexpr std::string_view kOpenNoteFirst = "Open a note first";
inline constexpr std::string_view kOnlyToRead = "This is only to read";
inline constexpr std::string_view kNoPathOfItsOwn =
    "This vault keeps its notes inside one file, so they have no path of their own";

}  // namespace tavrik
