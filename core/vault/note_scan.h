#pragma once
// The vault scan's read of one found note: its text through the vault's Fs. Runs on several
// scan threads at once.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fs/fs.h"

namespace tavrik {

// The note's text; none when the path is not in the vault, the file is larger than
// kNoteSizeLimit or cannot be read as UTF-8 text (the error is dropped). Waits for queued
// state writes first. A size the caller has just read stands in for the file's own.
std::optional<std::string> read_scanned_note(Fs& fs, const std::filesystem::path& path,
                                             std::optional<std::uint64_t> known_size = std::nullopt);
// The same for a path already made a vault path (vault_path_of).
std::optional<std::string> read_scanned_note_at(Fs& fs, std::string_view vault_path,
                                                std::optional<std::uint64_t> known_size = std::nullopt);

}  // namespace tavrik
