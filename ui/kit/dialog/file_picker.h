#pragma once
// The app's own file and folder picker, for a desktop that answers no file dialog: a path
// field, the listed folder's folders and files, Up and New folder, all of it by keyboard
// (Up/Down pick a row, Return opens a picked folder or chooses, Tab goes into the picked or
// typed folder, Alt+Up goes up, Ctrl+Shift+N makes a folder, Escape cancels) or by pointer.
// The list follows the typed path: its folder, the rows that begin with its last name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/basics/kit_context.h"

struct ImRect;

namespace tavrik {

enum class PickerMode : std::uint8_t { Folder, OpenFile, OpenFiles, Save };

struct PickerEntry {
    std::string name;
    bool folder = false;
    friend bool operator==(const PickerEntry&, const PickerEntry&) = default;
};

struct FilePickerState {
    PickerMode mode = PickerMode::Folder;
    std::string title;
    std::vector<std::string> extensions;  // the files offered, without the dot; empty: all
    std::filesystem::path folder;         // the folder listed
    std::filesystem::path base;           // what a typed relative path is under: the folder entered
    std::vector<PickerEntry> entries;     // folders, then files, each by name; no hidden ones; a
                                          // folder picker shows its files too, not to be picked
    std::optional<std::size_t> selected;  // none: the field counts
    std::string field;                    // a path, typed or that of the row picked
    std::string save_name;                // the file name a save keeps from folder to folder
    std::optional<std::string> new_folder;  // the name of a folder being made
    std::string message;                    // why the last step did nothing
    std::optional<std::filesystem::path> replace;  // a file that a second choice replaces
    std::size_t first_row = 0;                     // the list's scroll
    bool fresh = true;                             // the field takes the focus when drawn
};

// A picker listing `folder` (the home folder when it is none or not a folder).
FilePickerState open_file_picker(PickerMode mode, std::string title, std::optional<std::filesystem::path> folder,
                                 std::string_view file_name, std::vector<std::string> extensions);

// Lists `folder` (made absolute), clears the row and fills the field with its path.
void picker_enter(FilePickerState& state, const std::filesystem::path& folder);
// After the field was typed in: lists the folder the typed path is in (the path itself when it
// ends in "/"), only the rows whose names begin with its last name; the field stays as typed.
// A path whose folder isn't there leaves the list as it was.
void picker_follow_field(FilePickerState& state);
// Tab: into the picked folder row, else the typed folder, else the one folder row listed.
void picker_tab(FilePickerState& state);
void picker_up(FilePickerState& state);
// Moves the picked row by `step` (negative: up); above the first row the field counts again.
void picker_step(FilePickerState& state, int step);
// Makes a folder of that name in the listed folder and enters it; false (and the message
// says why) when it can't.
bool picker_make_folder(FilePickerState& state, std::string_view name);

// Return: a picked folder row is entered, a picked file row chosen; else a folder picker
// chooses the typed folder, the other pickers enter it when it is another folder, and a path
// that answers the mode is chosen; a folder that can't be read is neither. The chosen paths, or none while the picker stays (the message says why
// when nothing moved).
std::optional<std::vector<std::filesystem::path>> picker_activate(FilePickerState& state);
// The Choose button: in a folder picker the picked folder row or the listed folder; else as
// Return.
std::optional<std::vector<std::filesystem::path>> picker_choose(FilePickerState& state);

struct FilePickerAnswer {
    enum class Kind : std::uint8_t { Nothing, Cancel, Chosen };
    Kind kind = Kind::Nothing;
    std::vector<std::filesystem::path> paths;
};

// Draws the picker into `card` (a card the caller opened) and takes its keys.
FilePickerAnswer file_picker(const KitContext& kit, FilePickerState& state, const ImRect& card);

}  // namespace tavrik
