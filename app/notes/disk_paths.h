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

// The hash part of a preview folder's name: SipHash-1-3 (zero keys) of the screen's debugging
// text ("None" or "Some(Name)"), the byte 0xFF and the 32-bit call number, least significant
// byte first.
std::uint64_t preview_folder_hash(std::optional<std::string_view> screen, std::uint32_t call);

// A fresh folder "tavrik-preview-{pid}-{hex hash}" for a preview run, made inside a private
// folder of this user's (mode 0700, an unguessable name), never in the shared temporary folder
// itself, so nobody can plant the folder or a link in its place. Each call gives a new folder.
Result<std::filesystem::path> preview_folder(std::optional<std::string_view> screen);

// The first free name in the folder: "{base}.{ext}", else "{base} N.{ext}" for the first free N
// from 1 to 999; none when all 1000 are taken.
std::optional<std::filesystem::path> free_numbered_path(Fs* fs, const std::filesystem::path& folder, std::string_view base,
                                                        std::string_view ext);
// "Untitled.canvas", "Untitled 1.canvas", ...
std::optional<std::filesystem::path> free_board_path(Fs* fs, const std::filesystem::path& folder);

}  // namespace tavrik
