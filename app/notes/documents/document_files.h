#pragma once
// Reading, writing and stamping a document's file by its disk path: through the vault's Fs
// when the path lies in the open vault, straight on the disk otherwise.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/vault/note_entry.h"
#include "fs/fs.h"

namespace tavrik {

struct App;

// The file's modification time and length; none on an error or a time before 1970.
std::optional<FileStamp> modified_time(const App& app, const std::filesystem::path& path);
// The file as UTF-8 text.
FsResult<std::string> read_text_anywhere(const App& app, const std::filesystem::path& path);
// The first max_bytes of the file as UTF-8 text, cut back to a whole character.
FsResult<std::string> read_text_head(const App& app, const std::filesystem::path& path, std::uint64_t max_bytes);
// Replaces the file atomically (parent folders made); inside an on-disk vault the write is
// confined to the vault.
FsResult<void> write_file(const App& app, const std::filesystem::path& path, std::string_view bytes);
// The disk path of a vault path of the open vault; none without a vault or for a path that
// is not a plain vault path (no "..", no absolute paths).
std::optional<std::filesystem::path> vault_abs_path(const App& app, std::string_view vault_path);
// The vault path of a disk path inside the open vault.
std::optional<std::string> path_in_vault(const App& app, const std::filesystem::path& path);
// The open tab's text when a note tab has the path, else the file's; none when unreadable.
std::optional<std::string> read_note_text(const App& app, const std::filesystem::path& path);
// The file's kind key (its extension, or a recognised whole name) in lower case, invalid
// sequences replaced; empty when it has neither.
std::string file_kind_of(const std::filesystem::path& path);
// The file stem as text, invalid sequences replaced; empty without one.
std::string file_stem_text(const std::filesystem::path& path);

}  // namespace tavrik
