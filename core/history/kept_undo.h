#pragma once
// Kept undo files: a note's undo history as JSON under ".tavrik/undo", guarded by a
// fingerprint of the text it belongs to, so it is restored only onto that very text.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "fs/fs.h"
#include "shared/result.h"

namespace tavrik {

// Files not written for longer than this are removed when the vault opens.
inline constexpr std::chrono::seconds kKeptUndoLifetime{2'592'000};

// ".tavrik/undo/<FNV-1a 64 of the note path, 16 hex digits>.json"; none when refused.
std::optional<std::string> undo_file_path(std::string_view note);

// "<length>:<FNV-1a 64 in 16 hex digits>".
std::string text_fingerprint(std::string_view text);

// {"steps":<steps>,"text":"<fingerprint>"}, compact.
std::string kept_undo_json(std::string_view text, const nlohmann::json& steps);

// Hands the kept file to the state-file writer, which writes it confined to the vault (no
// link on the way) and replaces a still-waiting write of the same file. Nothing is queued
// when the note has no kept-file path.
void queue_kept_undo(std::shared_ptr<Fs> fs, std::string_view note, std::string file_text);
// The same with the file's text made by `encode` when the writer runs the job.
void queue_kept_undo(std::shared_ptr<Fs> fs, std::string_view note, std::function<std::string()> encode);

// The kept "steps" when the file's fingerprint matches the text exactly; none otherwise.
// A file that isn't JSON is renamed aside (NAME.damaged-…), its copy's path in kept_aside.
std::optional<nlohmann::json> read_kept_undo(Fs& fs, std::string_view note, std::string_view text,
                                            std::optional<std::string>* kept_aside = nullptr);

// Removes kept files last written more than kKeptUndoLifetime before now.
void prune_kept_undo(Fs& fs, FsTime now);

}  // namespace tavrik
