#pragma once
// The command line's grammar: the declarations of every command, option and help text, and
// the conversion of the parser's matches into the typed records of cli.h.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/process/command_line/arg_parser.h"
#include "app/process/command_line/cli.h"

namespace tavrik {

// The whole command line, "tavrik" with `preview`, `plugin` and `icon`.
const cli::CommandSpec& cli_command();
// The options after a plugin's own preview's name ("tavrik-app").
const cli::CommandSpec& own_options_command();

// Append the plugin's eight subcommands, and the four of `signers`.
cli::CommandSpec add_plugin_subcommands(cli::CommandSpec plugin);
cli::CommandSpec add_signers_subcommands(cli::CommandSpec signers);

// The conversions; their errors carry the parser's kinds and fixed texts.
struct ConversionError {
    cli::ErrorKind kind;
    std::string message;
};
template <typename T>
using Converted = std::variant<T, ConversionError>;

Converted<Cli> cli_from_matches(const cli::Matches& matches);
Converted<PreviewArgs> preview_args_from_matches(const cli::Matches& matches);
Converted<PluginCommand> plugin_command_from_matches(const cli::Matches& matches);
Converted<SignersCommand> signers_from_matches(const cli::Matches& matches);

// Parses the words (and converts): a Cli, or the parser's error with its text and exit code.
std::variant<Cli, cli::ParseError> parse_cli_words(const std::vector<std::string>& words, std::string_view bin);
// The words after a plugin's own preview's name, parsed on their own.
std::variant<OwnOptions, cli::ParseError> parse_own_options(const std::vector<std::string>& words);

}  // namespace tavrik
