#pragma once
// One file on the disk read or written whole through a descriptor: only a regular file is
// read, never more than a limit; a write takes every byte or fails.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fs/fs.h"

namespace tavrik {

// The most one read of a whole file takes; readers with a lower limit pass their own.
inline constexpr std::uint64_t kMaxFileReadBytes = 1024ull * 1024 * 1024;

// The whole file, or the system's error. Only a regular file is read (a pipe or a device is
// refused without blocking), and never more than max_bytes.
FsResult<std::string> read_disk_file(const std::filesystem::path& path, std::uint64_t max_bytes = kMaxFileReadBytes);
// "“path” isn't a regular file" and "“path” is larger than N MB", both invalid_data.
FsError not_a_regular_file(const std::filesystem::path& path);
// Appends the bytes, creating the file when missing (not atomic, not flushed).
FsResult<void> append_disk_file(const std::filesystem::path& path, std::string_view bytes);

// Last write time in nanoseconds since 1970 and the length; none when unreadable or
// older than 1970.
std::optional<std::pair<std::uint64_t, std::uint64_t>> modified_and_size(const std::filesystem::path& path);

// Whether two paths name one file once links are resolved; false when either fails.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The system's error (errno) for the path.
FsError disk_errno_error(const std::filesystem::path& path);
// Writes every byte to the descriptor; an error names `path`.
FsResult<void> write_all_to_fd(int fd, std::string_view bytes, const std::filesystem::path& path);
// Opens with the flags (and O_WRONLY), writes everything and closes.
FsResult<void> write_disk_with_flags(const std::filesystem::path& path, int flags, std::string_view bytes);
// Reads an open file whole and closes it: only a regular file, and at most max_bytes of it.
FsResult<std::string> read_open_disk_file(int fd, const std::filesystem::path& disk, std::uint64_t max_bytes);

}  // namespace tavrik
