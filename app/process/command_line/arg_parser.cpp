#include "app/process/command_line/arg_parser.h"

#include <algorithm>
#include <cstdint>

#include "shared/utf8.h"

namespace tavrik::cli {

bool Matches::has(std::string_view id) const { return values.find(id) != values.end(); }

std::optional<std::string> Matches::one(std::string_view id) const {
    auto it = values.find(id);
    if (it == values.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
}

std::vector<std::string> Matches::all(std::string_view id) const {
    auto it = values.find(id);
    return it == values.end() ? std::vector<std::string>{} : it->second;
}

namespace {

constexpr std::string_view kHelpAbout = "Print this message or the help of the given subcommand(s)";

// A global option in reach, with the matches of the command that declared it.
struct GlobalArg {
    const ArgSpec* spec;
    Matches* owner;
};

std::string option_display(const ArgSpec& arg) {
    switch (arg.kind) {
    case ArgKind::Switch: return "--" + arg.long_name;
    case ArgKind::Value: return "--" + arg.long_name + " <" + arg.value_name + ">";
    case ArgKind::AttachedOptional: return "--" + arg.long_name + "[=<" + arg.value_name + ">]";
    case ArgKind::Positional:
        return (arg.required ? "<" : "[") + arg.value_name + (arg.required ? ">" : "]");
    }
    return arg.long_name;
}

std::string join(const std::vector<std::string>& items, std::string_view with) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += with;
        out += items[i];
    }
    return out;
}

bool has_visible_options(const CommandSpec&) { return true; }  // -h is always there

std::vector<const CommandSpec*> visible_subcommands(const CommandSpec& command) {
    std::vector<const CommandSpec*> out;
    for (const CommandSpec& sub : command.subcommands) out.push_back(&sub);
    return out;
}

void append_rows(std::string& out, std::string_view heading, const std::vector<std::pair<std::string, std::string>>& rows) {
    if (rows.empty()) return;
    std::size_t width = 0;
    for (const auto& [left, right] : rows) width = std::max(width, left.size());
    out += heading;
    out += ":\n";
    for (const auto& [left, right] : rows) {
        std::string line = "  " + left;
        if (!right.empty()) {
            line += std::string(width - left.size() + 2, ' ');
            line += right;
        }
        out += line;
        out += '\n';
    }
}

std::string arg_help(const ArgSpec& arg) {
    std::string text = arg.help;
    auto add = [&](const std::string& more) {
        if (!text.empty()) text += ' ';
        text += more;
    };
    if (arg.default_value) add("[default: " + *arg.default_value + "]");
    if (!arg.choices.empty()) add("[possible values: " + join(arg.choices, ", ") + "]");
    return text;
}

std::string usage_text(const CommandSpec& command, std::string_view path) {
    std::string out = "Usage: " + std::string(path);
    if (has_visible_options(command)) out += " [OPTIONS]";
    for (const ArgSpec& arg : command.args) {
        if (arg.kind != ArgKind::Positional || arg.hidden) continue;
        out += ' ';
        out += option_display(arg);
    }
    if (!command.subcommands.empty() || command.external_subcommands) {
        const std::string& name = command.subcommand_value_name;
        out += command.subcommand_required ? " <" + name + ">" : " [" + name + "]";
    }
    return out;
}

std::string try_help_line() { return "For more information, try '--help'.\n"; }

ParseError usage_error(ErrorKind kind, const std::string& message, const CommandSpec& command, std::string_view path,
                       bool with_usage) {
    std::string text = "error: " + message + "\n\n";
    if (with_usage) text += usage_text(command, path) + "\n\n";
    text += try_help_line();
    return ParseError{kind, std::move(text)};
}

struct Parser {
    const CommandSpec& root;
    std::string bin;

    std::optional<ParseError> store(const ArgSpec& arg, Matches& owner, std::string value, const CommandSpec& at,
                                    const std::string& path) {
        std::vector<std::string>& slot = owner.values[arg.id];
        if (!slot.empty() && !arg.repeatable) {
            return usage_error(ErrorKind::ArgumentUsedTwice,
                               "the argument '" + option_display(arg) + "' cannot be used multiple times", at, path, true);
        }
        if (arg.kind == ArgKind::Switch) {
            slot.push_back("true");
            return std::nullopt;
        }
        const std::string shown = option_display(arg);
        switch (arg.type) {
        case ValueType::Path: break;
        case ValueType::Text:
            if (!is_utf8(value)) return usage_error(ErrorKind::InvalidUtf8, "invalid UTF-8 was detected", at, path, false);
            break;
        case ValueType::U32:
        case ValueType::Whole: {
            std::string_view digits = value;
            if (arg.type == ValueType::Whole && digits.starts_with('+')) digits.remove_prefix(1);
            bool ok = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!ok) {
                std::string why = digits.empty() ? "cannot parse integer from empty string" : "invalid digit found in string";
                return usage_error(ErrorKind::InvalidValue, "invalid value '" + lossy_utf8(value) + "' for '" + shown + "': " + why,
                                   at, path, false);
            }
            if (arg.type == ValueType::U32) {
                std::uint64_t n = 0;
                for (char c : digits) {
                    n = n * 10 + static_cast<std::uint64_t>(c - '0');
                    if (n > 0xFFFFFFFFull) {
                        return usage_error(ErrorKind::InvalidValue,
                                           "invalid value '" + value + "' for '" + shown + "': number too large to fit in target type",
                                           at, path, false);
                    }
                }
            }
            break;
        }
        }
        if (!arg.choices.empty() && std::find(arg.choices.begin(), arg.choices.end(), value) == arg.choices.end()) {
            std::string text = "error: invalid value '" + lossy_utf8(value) + "' for '" + shown + "'\n  [possible values: " +
                               join(arg.choices, ", ") + "]\n\n" + try_help_line();
            return ParseError{ErrorKind::InvalidValue, std::move(text)};
        }
        slot.push_back(std::move(value));
        return std::nullopt;
    }

    const CommandSpec* find_subcommand(const CommandSpec& command, std::string_view word) {
        for (const CommandSpec& sub : command.subcommands) {
            if (sub.name == word) return &sub;
            if (std::find(sub.hidden_aliases.begin(), sub.hidden_aliases.end(), word) != sub.hidden_aliases.end()) return &sub;
        }
        return nullptr;
    }

    std::optional<ParseError> help_subcommand(const CommandSpec& command, const std::string& path,
                                              const std::vector<std::string>& words, std::size_t pos,
                                              std::vector<const ArgSpec*> globals) {
        const CommandSpec* at = &command;
        std::string at_path = path;
        for (; pos < words.size(); ++pos) {
            const CommandSpec* sub = find_subcommand(*at, words[pos]);
            if (!sub) {
                return usage_error(ErrorKind::InvalidSubcommand, "unrecognized subcommand '" + lossy_utf8(words[pos]) + "'",
                                   *at, at_path, true);
            }
            for (const ArgSpec& arg : at->args)
                if (arg.global) globals.push_back(&arg);
            at = sub;
            at_path += " " + sub->name;
        }
        return ParseError{ErrorKind::DisplayHelp, render_help(*at, at_path, true, globals)};
    }

    std::optional<ParseError> parse(const CommandSpec& command, const std::string& path,
                                     const std::vector<std::string>& words, std::size_t pos, Matches& matches,
                                     std::vector<GlobalArg> globals) {
        for (const ArgSpec& arg : command.args)
            if (arg.global) globals.push_back({&arg, &matches});
        std::vector<const ArgSpec*> positionals;
        for (const ArgSpec& arg : command.args)
            if (arg.kind == ArgKind::Positional) positionals.push_back(&arg);
        std::size_t next_positional = 0;
        bool only_values = false;
        const std::size_t first = pos;
        auto inherited = [&]() {
            std::vector<const ArgSpec*> out;
            for (const GlobalArg& g : globals)
                if (g.owner != &matches) out.push_back(g.spec);
            return out;
        };

        while (pos < words.size()) {
            const std::string& word = words[pos];
            if (!only_values && word == "--") {
                only_values = true;
                ++pos;
                continue;
            }
            if (!only_values && word.size() > 2 && word.starts_with("--")) {
                std::size_t eq = word.find('=');
                std::string name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
                std::optional<std::string> attached;
                if (eq != std::string::npos) attached = word.substr(eq + 1);
                if (name == "help" && !attached) {
                    return ParseError{ErrorKind::DisplayHelp, render_help(command, path, true, inherited())};
                }
                if (name == "version" && !attached && !command.version.empty()) {
                    return ParseError{ErrorKind::DisplayVersion, command.name + " " + command.version + "\n"};
                }
                const ArgSpec* spec = nullptr;
                Matches* owner = &matches;
                for (const ArgSpec& arg : command.args) {
                    if (arg.kind != ArgKind::Positional && arg.long_name == name) spec = &arg;
                }
                if (!spec) {
                    for (const GlobalArg& g : globals) {
                        if (g.spec->long_name == name) {
                            spec = g.spec;
                            owner = g.owner;
                        }
                    }
                }
                if (!spec) {
                    return usage_error(ErrorKind::UnknownArgument, "unexpected argument '" + lossy_utf8(word) + "' found",
                                       command, path, true);
                }
                ++pos;
                std::optional<ParseError> failed;
                switch (spec->kind) {
                case ArgKind::Switch:
                    if (attached) {
                        return usage_error(ErrorKind::UnexpectedValue,
                                           "unexpected value '" + lossy_utf8(*attached) + "' for '" + option_display(*spec) +
                                               "' found; no more were expected",
                                           command, path, true);
                    }
                    failed = store(*spec, *owner, "true", command, path);
                    break;
                case ArgKind::AttachedOptional:
                    failed = store(*spec, *owner, attached ? *attached : spec->when_bare, command, path);
                    break;
                case ArgKind::Value:
                    if (!attached) {
                        if (pos >= words.size()) {
                            return usage_error(ErrorKind::NoValue,
                                               "a value is required for '" + option_display(*spec) + "' but none was supplied",
                                               command, path, false);
                        }
                        attached = words[pos++];
                    }
                    failed = store(*spec, *owner, *attached, command, path);
                    break;
                case ArgKind::Positional: break;
                }
                if (failed) return failed;
                continue;
            }
            if (!only_values && (word == "-h")) {
                return ParseError{ErrorKind::DisplayHelp, render_help(command, path, false, inherited())};
            }
            if (!only_values && word == "-V" && !command.version.empty()) {
                return ParseError{ErrorKind::DisplayVersion, command.name + " " + command.version + "\n"};
            }
            if (!only_values && word.size() > 1 && word.starts_with('-')) {
                return usage_error(ErrorKind::UnknownArgument, "unexpected argument '" + lossy_utf8(word) + "' found", command,
                                   path, true);
            }
            // A free word.
            if (!only_values) {
                if (const CommandSpec* sub = find_subcommand(command, word)) {
                    matches.subcommand_name = sub->name;
                    matches.subcommand = std::make_shared<Matches>();
                    return parse(*sub, path + " " + sub->name, words, pos + 1, *matches.subcommand, globals);
                }
                if (command.help_subcommand && !command.subcommands.empty() && word == "help") {
                    std::vector<const ArgSpec*> g;
                    for (const GlobalArg& ga : globals) g.push_back(ga.spec);
                    return help_subcommand(command, path, words, pos + 1, inherited());
                }
                if (command.external_subcommands && next_positional >= positionals.size()) {
                    matches.subcommand_name = word;
                    matches.external.assign(words.begin() + static_cast<std::ptrdiff_t>(pos), words.end());
                    break;
                }
            }
            if (next_positional >= positionals.size()) {
                return usage_error(ErrorKind::UnknownArgument, "unexpected argument '" + lossy_utf8(word) + "' found", command,
                                   path, true);
            }
            if (auto failed = store(*positionals[next_positional++], matches, word, command, path)) return failed;
            ++pos;
        }

        if (command.help_when_empty && pos == first && first == words.size() && !matches.subcommand_name) {
            return ParseError{ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, render_help(command, path, false, inherited())};
        }
        std::vector<std::string> missing;
        for (const ArgSpec& arg : command.args) {
            if (arg.required && !matches.has(arg.id)) missing.push_back(option_display(arg));
        }
        if (!missing.empty()) {
            std::string message = "the following required arguments were not provided:";
            for (const std::string& m : missing) message += "\n  " + m;
            return usage_error(ErrorKind::MissingRequiredArgument, message, command, path, true);
        }
        if (command.subcommand_required && !matches.subcommand_name) {
            std::vector<std::string> names;
            for (const CommandSpec* sub : visible_subcommands(command)) names.push_back(sub->name);
            if (command.help_subcommand) names.push_back("help");
            std::string message = "'" + path + "' requires a subcommand but one was not provided\n  [subcommands: " +
                                  join(names, ", ") + "]";
            return usage_error(ErrorKind::MissingSubcommand, message, command, path, true);
        }
        for (const ArgSpec& arg : command.args) {
            if (!matches.has(arg.id)) continue;
            for (const std::string& other : arg.conflicts_with) {
                if (!matches.has(other)) continue;
                auto it = std::find_if(command.args.begin(), command.args.end(), [&](const ArgSpec& a) { return a.id == other; });
                std::string other_shown = it == command.args.end() ? other : option_display(*it);
                return usage_error(ErrorKind::ArgumentConflict,
                                   "the argument '" + option_display(arg) + "' cannot be used with '" + other_shown + "'",
                                   command, path, true);
            }
        }
        for (const ArgSpec& arg : command.args) {
            if (arg.default_value && !matches.has(arg.id)) matches.values[arg.id].push_back(*arg.default_value);
        }
        return std::nullopt;
    }
};

}  // namespace

std::string render_help(const CommandSpec& command, std::string_view path, bool long_form,
                        const std::vector<const ArgSpec*>& inherited_globals) {
    std::string out;
    const std::string& about = long_form && !command.long_about.empty() ? command.long_about : command.about;
    if (!about.empty()) out += about + "\n\n";
    out += usage_text(command, path) + "\n";

    std::vector<std::pair<std::string, std::string>> rows;
    if (!command.subcommands.empty()) {
        for (const CommandSpec* sub : visible_subcommands(command)) rows.emplace_back(sub->name, sub->about);
        if (command.help_subcommand) rows.emplace_back("help", std::string(kHelpAbout));
        out += "\n";
        append_rows(out, command.subcommand_heading, rows);
    }
    rows.clear();
    for (const ArgSpec& arg : command.args) {
        if (arg.kind == ArgKind::Positional && !arg.hidden) rows.emplace_back(option_display(arg), arg_help(arg));
    }
    if (!rows.empty()) {
        out += "\n";
        append_rows(out, "Arguments", rows);
    }
    rows.clear();
    auto option_row = [&](const ArgSpec& arg) { rows.emplace_back("    " + option_display(arg), arg_help(arg)); };
    for (const ArgSpec& arg : command.args) {
        if (arg.kind != ArgKind::Positional && !arg.hidden) option_row(arg);
    }
    for (const ArgSpec* arg : inherited_globals) {
        if (!arg->hidden) option_row(*arg);
    }
    std::string help_text = "Print help";
    if (!command.long_about.empty()) help_text += long_form ? " (see a summary with '-h')" : " (see more with '--help')";
    rows.emplace_back("-h, --help", help_text);
    if (!command.version.empty()) rows.emplace_back("-V, --version", "Print version");
    out += "\n";
    append_rows(out, "Options", rows);
    if (!command.after_help.empty()) out += "\n" + command.after_help + "\n";
    return out;
}

ParseResult parse_words(const CommandSpec& root, const std::vector<std::string>& words, std::string_view bin) {
    Parser parser{root, std::string(bin)};
    Matches matches;
    if (std::optional<ParseError> failed = parser.parse(root, std::string(bin), words, 0, matches, {})) return *failed;
    return matches;
}

ParseError conversion_error(ErrorKind kind, std::string_view message, const CommandSpec& root, std::string_view bin) {
    return usage_error(kind, std::string(message), root, bin, true);
}

}  // namespace tavrik::cli
