#pragma once
// Carrying out a parsed command line: `plugin` and `icon` run to their exit code, `preview`
// lists its screens or yields a preview window's options, and without a subcommand the
// top-level options become the normal window's options.

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/process/command_line/cli.h"
#include "app/process/command_line/parse_cli.h"
#include "app/process/command_line/run_options.h"
#include "shared/result.h"

namespace tavrik {

std::variant<RunOptions, CliExit> run_preview_command(const Cli& line);

// A --plugin value: an existing folder, or an installed plugin's id.
Result<std::filesystem::path> resolve_preview_plugin(std::string_view text);

// The screen list that `tavrik preview` and `--list` print, plugins' previews included.
std::string preview_listing(const std::vector<std::string>& plugin_values);

// The application's icon files written into a folder (the appearance library draws them).
Result<std::vector<std::filesystem::path>> write_app_icons(const std::filesystem::path& folder);

}  // namespace tavrik
