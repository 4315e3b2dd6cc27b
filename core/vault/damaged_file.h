#pragma once
// Keeping a damaged file rather than losing it: it is renamed aside to
// NAME.damaged-YYYYMMDD-HHMMSS (local time), never deleted, so whatever writes the name next
// starts afresh and the old bytes stay for the user.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "fs/fs.h"

namespace tavrik {

// "NAME.damaged-YYYYMMDD-HHMMSS" in local time.
std::string damaged_name(std::string_view file_name, std::chrono::system_clock::time_point now);

// Renames a damaged file or folder of `fs` aside to a free damaged_name (a "-2" … suffix when
// taken); the copy's path in `fs`, or none when it could not be moved (logged). `what` names
// it in the log ("device", "tabs").
std::optional<std::string> move_damaged_aside(Fs& fs, std::string_view path, std::string_view what,
                                              std::chrono::system_clock::time_point now);

}  // namespace tavrik
