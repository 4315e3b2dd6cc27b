#pragma once
// Whole-file writes that a reader sees entirely or not at all: a temporary file beside the
// target renamed over it, and the clean-up of temporaries that crashed writes left.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "fs/fs.h"

namespace tavrik {

// Follows a link at path to its final target, then atomic_write of the target.
FsResult<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Writes a new temporary file beside the target (exclusively created, with the target's
// permission bits), flushes it, renames it over the target and flushes the folder: a reader
// sees the old content or the new, never a mix or nothing. Concurrent writers of one target
// each write whole files; the last rename wins. A failed write removes its temporary file, and
// its error names the folder (or the target, for the rename), never the temporary file.
FsResult<void> atomic_write(const std::filesystem::path& target, std::string_view bytes);

// Temporary names are this hidden prefix and 16 random hex digits, whatever the target's
// length, so a 255-byte name can still be written.
inline constexpr std::string_view kWriteTemporaryPrefix = ".tavrik-tmp-";
std::string write_temporary_name();
// A name atomic_write may leave behind after a crash (also the older ".{name}.tavrik-tmp").
bool is_write_temporary_name(std::string_view name);

// Removes what crashed writes left anywhere below the vault folder (links are not entered):
// temporaries no writer holds (atomic_write holds a lock on its own until the rename) and at
// least min_age old, so one just made and not yet locked stays. Called when a vault opens;
// the number removed.
std::size_t remove_stale_write_temporaries(const std::filesystem::path& root,
                                           std::chrono::seconds min_age = std::chrono::seconds(2));
// The same for the folder of one file, not below it: the whole copies an encrypted vault's
// crashed seals left beside its file.
std::size_t remove_stale_temporaries_beside(const std::filesystem::path& file,
                                            std::chrono::seconds min_age = std::chrono::seconds(2));

}  // namespace tavrik
