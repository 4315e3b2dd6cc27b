#include "app/process/command_line/parse_cli.h"

#include <cstdio>
#include <cstdlib>

#include "app/process/command_line/cli_grammar.h"
#include "app/process/command_line/cli_output.h"
#include "app/process/command_line/preview_command.h"

namespace tavrik {
namespace {

struct ScreenName {
    std::string_view name;
    SceneKind kind;
    bool vaults = false;
};

constexpr ScreenName kOldNames[] = {
    {"empty", SceneKind::Empty},         {"hello", SceneKind::Empty},          {"empty-vault", SceneKind::EmptyVault},
    {"settings", SceneKind::Settings},   {"palette", SceneKind::Palette},      {"notices", SceneKind::Notices},
    {"dashboard", SceneKind::Dashboard}, {"properties", SceneKind::Properties}, {"markdown", SceneKind::Markdown},
    {"math", SceneKind::Math},           {"table", SceneKind::Table},          {"template", SceneKind::Template},
    {"canvas", SceneKind::Canvas},       {"drawing", SceneKind::Drawing},      {"release-notes", SceneKind::ReleaseNotes},
    {"connect", SceneKind::Connect},     {"connect-vaults", SceneKind::Connect, true},
    {"toggles", SceneKind::Toggles},     {"welcome", SceneKind::Welcome},      {"tabs", SceneKind::Tabs},
    {"history", SceneKind::History},     {"panels", SceneKind::Panels},        {"plugin-review", SceneKind::PluginReview},
    {"plugin-page", SceneKind::PluginPage}, {"view", SceneKind::View},         {"panel", SceneKind::Panel},
    {"timings", SceneKind::Timings},     {"update", SceneKind::Update},
};

}  // namespace

bool dev_from_environment() {
    const char* value = std::getenv("TAVRIK_DEV");
    if (!value) return false;
    std::string_view v = value;
    return !v.empty() && v != "0";
}

std::optional<PreviewScene> parse_old_preview_name(std::string_view text) {
    std::string_view name = text;
    std::optional<std::string_view> argument;
    if (std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        name = text.substr(0, colon);
        argument = text.substr(colon + 1);
    }
    for (const ScreenName& row : kOldNames) {
        if (row.name != name) continue;
        PreviewScene scene;
        scene.kind = row.kind;
        scene.vaults = row.vaults;
        if (!argument) {
            if (row.kind == SceneKind::View || row.kind == SceneKind::Panel) return std::nullopt;
            return scene;
        }
        switch (row.kind) {
        case SceneKind::Settings:
        case SceneKind::PluginReview:
        case SceneKind::PluginPage:
        case SceneKind::View:
        case SceneKind::Panel: scene.text = std::string(*argument); return scene;
        case SceneKind::Panels:
            if (*argument != "goals" && *argument != "tasks" && *argument != "sync" && *argument != "menu") return std::nullopt;
            scene.text = std::string(*argument);
            return scene;
        case SceneKind::Welcome: {
            std::string_view digits = *argument;
            if (digits.starts_with('+')) digits.remove_prefix(1);
            if (digits.empty() || digits.size() > 18) return std::nullopt;
            std::uint64_t n = 0;
            for (char c : digits) {
                if (c < '0' || c > '9') return std::nullopt;
                n = n * 10 + static_cast<std::uint64_t>(c - '0');
            }
            scene.slide = n;
            return scene;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::variant<RunOptions, CliExit> parse_cli(const std::vector<std::string>& words, std::string_view bin) {
    std::variant<Cli, cli::ParseError> parsed = parse_cli_words(words, bin);
    if (auto* error = std::get_if<cli::ParseError>(&parsed)) {
        print(error->to_stdout() ? stdout : stderr, error->text);
        return CliExit{error->exit_code()};
    }
    const Cli& line = std::get<Cli>(parsed);
    bool dev = line.dev || dev_from_environment();
    std::variant<RunOptions, CliExit> outcome = run_preview_command(line);
    if (auto* options = std::get_if<RunOptions>(&outcome)) options->dev = dev;
    return outcome;
}

std::variant<RunOptions, CliExit> parse_cli(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    std::string bin = "tavrik";
    if (argc > 0 && argv[0]) {
        std::string name = std::filesystem::path(argv[0]).filename().string();
        if (!name.empty()) bin = name;
    }
    return parse_cli(words, bin);
}

std::optional<std::filesystem::path> handed_over_vault(const std::vector<std::string>& args) {
    std::variant<Cli, cli::ParseError> parsed = parse_cli_words(args, "tavrik");
    const Cli* line = std::get_if<Cli>(&parsed);
    if (!line || line->command || line->preview || line->record) return std::nullopt;
    return line->vault;
}

}  // namespace tavrik
