#pragma once
// Reading one of the configuration home's own files (settings, session) without ever losing
// it: a file that exists but is not UTF-8 text is renamed aside to NAME.damaged-YYYYMMDD-HHMMSS
// (never deleted) and reads as absent; one that cannot be read, or cannot be moved aside,
// reads as absent and must not be written over this run. Each case is logged as a warning
// and gives one sentence for the user.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/vault/damaged_file.h"
#include "fs/fs.h"

namespace tavrik {

struct ConfigFileRead {
    std::optional<std::string> text;  // the file's text, when it was there and readable
    bool writable = true;             // false: leave the file as it is this run
    std::optional<std::string> notice;
};

// `what` names the file in messages ("settings", "session").
ConfigFileRead read_config_file(Fs& home, std::string_view file_name, std::string_view what,
                                std::chrono::system_clock::time_point now);
// The notices of every read so far in this process, taken once: start-up reads the files
// before the application exists to show them.
std::vector<std::string> take_config_file_notices();
// Adds a notice to those take_config_file_notices gives.
void add_config_file_notice(std::string notice);

}  // namespace tavrik
