#pragma once
// The per-file step of the vault scan: a found note's text read through the vault's Fs and
// built into an index entry by the note index's builder. Runs on several scan threads at once.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "fs/fs.h"

namespace tavrik {

// The note's text; none when the path is not in the vault or the file cannot be read as
// UTF-8 text (the error is dropped). Waits for queued state writes first.
std::optional<std::string> read_scanned_note(Fs& fs, const std::filesystem::path& path);

// Holds the vault's Fs; called once per found note file with its disk path. `build` turns the
// text into the index entry; the result is none when the note gives no entry.
template <typename Build>
struct ScanNoteFile {
    Fs& fs;
    Build build;

    auto operator()(const std::filesystem::path& path) const -> std::optional<decltype(build(std::string()))> {
        auto text = read_scanned_note(fs, path);
        if (!text) return std::nullopt;
        return build(std::move(*text));
    }
};

template <typename Build>
ScanNoteFile<Build> scan_note_file(Fs& fs, Build build) {
    return ScanNoteFile<Build>{fs, std::move(build)};
}

}  // namespace tavrik
