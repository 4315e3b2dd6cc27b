#include "app/cli/parse_cli.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/version/version.h"

namespace tavrik {

namespace {

std::variant<LaunchOptions, CliExit> read_args(const std::vector<std::string>& args, bool quiet) {
    LaunchOptions options;
    if (const char* dev = std::getenv("TAVRIK_DEV"); dev && *dev && std::string(dev) != "0") options.dev = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--version") {
            if (!quiet) std::printf("tavrik %s\n", kVersion);
            return CliExit{0};
        }
        if (arg == "--dev") {
            options.dev = true;
        } else if (arg == "--multi") {
            // The name is optional ("2" without one); an existing path after it is the vault.
            std::error_code ec;
            if (i + 1 < args.size() && !args[i + 1].starts_with("-") &&
                !std::filesystem::exists(args[i + 1], ec)) {
                options.multi = args[++i];
            } else {
                options.multi = "2";
            }
        } else if (arg.starts_with("--multi=")) {
            options.multi = arg.substr(8);
        } else if (arg == "--") {
            if (i + 1 < args.size()) options.vault = args[i + 1];
            break;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            if (!quiet) std::fprintf(stderr, "tavrik: there's no option \u201c%s\u201d\n", arg.c_str());
            return CliExit{2};
        } else if (!options.vault) {
            options.vault = arg;
        } else {
            if (!quiet) std::fprintf(stderr, "tavrik: one vault at a time; \u201c%s\u201d is one too many\n", arg.c_str());
            return CliExit{2};
        }
    }
    return options;
}

}  // namespace

std::variant<LaunchOptions, CliExit> parse_cli(const std::vector<std::string>& args) { return read_args(args, false); }

std::optional<LaunchOptions> parse_cli_quietly(const std::vector<std::string>& args) {
    auto read = read_args(args, true);
    if (auto* options = std::get_if<LaunchOptions>(&read)) return std::move(*options);
    return std::nullopt;
}

std::variant<LaunchOptions, CliExit> parse_cli(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse_cli(args);
}

}  // namespace tavrik
