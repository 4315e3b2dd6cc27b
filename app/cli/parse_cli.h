#pragma once
// The command line of a windowed start: an optional vault, --version, --multi [NAME] and
// --dev (TAVRIK_DEV set to anything but "" or "0" acts as --dev). Subcommands and previews
// belong to the command-line issue.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/cli/launch_options.h"

namespace tavrik {

struct CliExit {
    int code = 0;
};

// Prints its own messages; an exit code ends the process at once.
std::variant<LaunchOptions, CliExit> parse_cli(const std::vector<std::string>& args);
std::variant<LaunchOptions, CliExit> parse_cli(int argc, char** argv);
// The same reading without printing: none where parse_cli would end the process.
std::optional<LaunchOptions> parse_cli_quietly(const std::vector<std::string>& args);

}  // namespace tavrik
