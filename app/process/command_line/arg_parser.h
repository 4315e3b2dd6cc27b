#pragma once
// A declarative command-line parser. Commands and their arguments are plain records; the
// parser fills a Matches tree from a word list and builds usage, help and usage errors from
// the same records, so what help shows and what parsing accepts cannot drift apart.
//
// Forms: long options only ("--name", "--name VALUE", "--name=VALUE"), the parser's own -h,
// --help, -V and --version; a value-optional option takes its value only attached with "=";
// global options are accepted in every subcommand below the one that declares them and are
// stored in the declaring command's matches; a free word equal to a subcommand's name (or a
// hidden alias) starts it, "help" starts the automatic help subcommand, and with external
// subcommands any other free word in the subcommand slot is kept with every word after it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrik::cli {

enum class ArgKind : std::uint8_t {
    Switch,            // no value; present or not
    Value,             // one value, the next word or attached with "="
    AttachedOptional,  // a value only in the attached form; alone it stands for `when_bare`
    Positional,
};

enum class ValueType : std::uint8_t {
    Text,   // must be valid UTF-8
    Path,   // any bytes
    U32,    // decimal digits, 0 to 4294967295
    Whole,  // decimal digits with an optional leading "+"
};

struct ArgSpec {
    std::string id;
    ArgKind kind = ArgKind::Switch;
    std::string long_name;  // without the hyphens; empty for positionals
    std::string value_name;
    std::string help;
    ValueType type = ValueType::Text;
    bool required = false;
    bool repeatable = false;
    bool global = false;
    bool hidden = false;
    std::optional<std::string> default_value;
    std::string when_bare;             // AttachedOptional given without "="
    std::vector<std::string> choices;  // empty: any value
    std::vector<std::string> conflicts_with;  // ids
};

struct CommandSpec {
    std::string name;
    std::string about;
    std::string long_about;  // --help shows it in place of `about` when set
    std::string after_help;
    std::string version;  // set: -V and --version print "name version"
    std::vector<ArgSpec> args;
    std::vector<CommandSpec> subcommands;
    std::vector<std::string> hidden_aliases;
    bool subcommand_required = false;
    bool help_when_empty = false;  // no words at all: print help as a usage error
    bool help_subcommand = true;   // add "help" when there are subcommands
    bool external_subcommands = false;
    std::string subcommand_value_name = "COMMAND";
    std::string subcommand_heading = "Commands";
};

struct Matches {
    std::map<std::string, std::vector<std::string>, std::less<>> values;
    std::optional<std::string> subcommand_name;
    std::shared_ptr<Matches> subcommand;
    // An external subcommand: its word first, then every word after it, untouched.
    std::vector<std::string> external;

    bool has(std::string_view id) const;
    std::optional<std::string> one(std::string_view id) const;
    std::vector<std::string> all(std::string_view id) const;
};

enum class ErrorKind : std::uint8_t {
    DisplayHelp,
    DisplayVersion,
    DisplayHelpOnMissingArgumentOrSubcommand,
    UnknownArgument,
    InvalidValue,
    InvalidUtf8,
    NoValue,
    UnexpectedValue,
    ArgumentUsedTwice,
    ArgumentConflict,
    MissingRequiredArgument,
    MissingSubcommand,
    InvalidSubcommand,
};

struct ParseError {
    ErrorKind kind = ErrorKind::UnknownArgument;
    std::string text;  // the whole message, ending with a line feed
    bool to_stdout() const { return kind == ErrorKind::DisplayHelp || kind == ErrorKind::DisplayVersion; }
    int exit_code() const { return to_stdout() ? 0 : 2; }
};

using ParseResult = std::variant<Matches, ParseError>;

// Parses `words` (without the program name) against `root`; `bin` names the program in
// usage and help.
ParseResult parse_words(const CommandSpec& root, const std::vector<std::string>& words, std::string_view bin);

// The help of a command; `path` is the names from the program to it ("tavrik plugin new").
std::string render_help(const CommandSpec& command, std::string_view path, bool long_form,
                        const std::vector<const ArgSpec*>& inherited_globals = {});

// An error of a conversion after parsing, worded and laid out like the parser's own.
ParseError conversion_error(ErrorKind kind, std::string_view message, const CommandSpec& root,
                            std::string_view bin);

}  // namespace tavrik::cli
