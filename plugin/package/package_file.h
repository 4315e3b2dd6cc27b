#pragma once
// Reading a package file from disk: only a regular file, its size checked before a byte is
// read, and never more read than a package may be, so a device, a pipe or a huge file costs
// nothing.

#include <filesystem>
#include <string>

#include "shared/result.h"

namespace tavrik {

// The file's bytes; "it isn't a file", "it's larger than 64 MiB, more than a package may be",
// or the system's error text.
Result<std::string> read_package_file(const std::filesystem::path& path);

}  // namespace tavrik
