#pragma once
// File operations by disk path (a path inside the open vault goes through the vault's Fs, so
// encrypted and remote vaults behave like folders, any other path straight to the disk), and
// the folders of a preview run. Reading, writing and stamping files: app/notes/documents/document_files.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct App;
class Fs;

// Whether anything is there (a link counts, wherever it points).
bool path_exists(Fs* fs, const std::filesystem::path& path);

// Opens the file as a fresh read-only page titled `title`: a tab already showing it is closed
// (saved) first.
void open_or_focus(App& app, const std::filesystem::path& path, std::string title, double now);

// The first free name in the folder: "{base}.{ext}", else "{base} N.{ext}" for the first free N
// from 1 to 999; none when all 1000 are taken.
std::optional<std::filesystem::path> free_numbered_path(Fs* fs, const std::filesystem::path& folder, std::string_view base,
                                                        std::string_view ext);
// "Untitled.canvas", "Untitled 1.canvas", ...
std::optional<std::filesystem::path> free_board_path(Fs* fs, const std::filesystem::path& folder);

}  // namespace tavrik
