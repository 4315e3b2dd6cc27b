#pragma once
// An owner-only file (mode 0600) written atomically: a new temporary sibling created with
// those bits, flushed, renamed over the target and the folder flushed. For secrets: a
// reader sees the old content or the new, and nobody else can read either.

#include <filesystem>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

// The system's error text on failure; the temporary file is removed then.
Result<void> write_private_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tavrik
