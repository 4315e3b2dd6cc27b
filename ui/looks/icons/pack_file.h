#pragma once
// Reading one file of a folder that came from someone else (an icon pack, a plugin): only a
// regular file that is not a link, and only up to a size limit, checked before reading.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrik {

// The bytes; none when the entry is a link, not a regular file, larger than `max_bytes`, or
// unreadable.
std::optional<std::string> read_pack_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace tavrik
