#pragma once
// The process entry's reading of its command line: parse, print what the parser asks,
// carry out `plugin`, `icon` and the preview listing, or hand back the window's options.

#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/process/command_line/run_options.h"

namespace tavrik {

struct CliExit {
    std::int32_t code = 0;
};

// `words` without the program name; `bin` is the name help and usage show. Help and version
// go to standard output with 0; other parse errors to standard error with 2.
std::variant<RunOptions, CliExit> parse_cli(const std::vector<std::string>& words, std::string_view bin);
std::variant<RunOptions, CliExit> parse_cli(int argc, char** argv);

// TAVRIK_DEV as a raw value: unset, empty or exactly "0" is off; anything else is on.
bool dev_from_environment();

// The VAULT argument of a second start's arguments (without its program path); none on any
// parse error, or when they name a subcommand, --preview or --record.
std::optional<std::filesystem::path> handed_over_vault(const std::vector<std::string>& args);

// "settings:plugins" and the like, the older --preview spelling; none when no screen.
std::optional<PreviewScene> parse_old_preview_name(std::string_view text);

}  // namespace tavrik
