#pragma once
// Making new files for the note operations: folders anywhere, free names, and writes that
// never replace a file already there.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fs/fs.h"

namespace tavrik {

struct App;

// Makes the folder and its parents: through the vault's Fs inside the vault, else on the disk.
std::optional<std::string> create_dir_all_anywhere(const App& app, const std::filesystem::path& folder);

// Writes a file for a plugin's script: the parent folders first (through the vault's Fs inside
// the vault, else on the disk), then the file; a folder that can't be made is the failure.
FsResult<void> write_file_for_script(const App& app, const std::filesystem::path& path, std::string_view bytes);

// The file already beside the path whose name equals the path's own once both are lower-cased
// (the path itself when it exists): the file systems the product targets ignore case, so no new
// file may take a name that differs from a neighbour's only by case.
std::optional<std::filesystem::path> case_twin(const App& app, const std::filesystem::path& path);
// The same for a path inside the vault of `fs`; none for a path outside it.
std::optional<std::filesystem::path> case_twin(Fs& fs, const std::filesystem::path& path);

// The folder joined with "{base}.{ext}", then "{base} 2.{ext}", "{base} 3.{ext}" and so on
// (no "." without an extension): the first that is free, in any case. Outside the vault the first is taken.
std::filesystem::path free_attachment_path(const App& app, const std::filesystem::path& folder,
                                           std::string_view base, std::string_view ext);

// Makes the file's folder through the vault's Fs.
FsResult<void> make_parent_folder(const App& app, const std::filesystem::path& path);

// Writes a file that must not exist yet (already_exists, changing nothing, when it does);
// "{} isn't a place in this vault" outside the vault.
FsResult<void> write_new_file(const App& app, const std::filesystem::path& path, std::string_view bytes);

// Writes a new file at the path or, when that name is taken by then (in any case), at the next
// free name beside it ("{stem} 2.{ext}", ...). Parent folders are made. The path written.
FsResult<std::filesystem::path> create_with_free_name(const App& app, const std::filesystem::path& path,
                                                      std::string_view bytes);

// Writes a new note (its name kept free, as above), rescans the vault, opens the note in a
// tab that becomes current and sets the tab's name_from_title. "Couldn't create note: {}" on
// failure. The path written.
std::optional<std::filesystem::path> create_and_open(App& app, const std::filesystem::path& path,
                                                     std::string_view text, bool name_from_title, double now);

enum class FixedNote : std::uint8_t { made, found };

// Writes a new note at a path that is its name (a periodic note's) and opens it as
// create_and_open does, with name_from_title off. A file that took the path (in any case) by
// then is opened as it is instead: nothing is written and no other name is tried. None, with
// "Couldn't create note: {}", on failure.
std::optional<FixedNote> create_or_open_fixed(App& app, const std::filesystem::path& path, std::string_view text,
                                              double now);

}  // namespace tavrik
