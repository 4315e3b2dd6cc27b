#include "app/process/command_line/preview_command.h"

#include <algorithm>
#include <cstdio>

#include "app/process/command_line/cli_grammar.h"
#include "app/process/command_line/cli_output.h"
#include "app/process/command_line/plugin_command.h"
#include "plugin/manifest/plugin_id.h"
#include "app/process/command_line/package_plugin_tools.h"
#include "plugin/tools_seam/plugin_tools.h"
#include "shared/config_dir.h"
#include "ui/looks/mark/icon_assets.h"
#include "shared/quote.h"

namespace tavrik {
namespace {

Result<LoadedPlugin> load_preview_plugin(const std::filesystem::path& folder) {
    PluginLoad loaded = package_plugin_tools().load_installed_plugin(folder);
    if (auto* problems = std::get_if<std::vector<std::string>>(&loaded)) {
        return make_error(folder.string() + " has problems:" + problem_lines(*problems));
    }
    return std::get<LoadedPlugin>(std::move(loaded));
}

SceneKind scene_of(ScreenKind kind) {
    switch (kind) {
    case ScreenKind::Empty: return SceneKind::Empty;
    case ScreenKind::EmptyVault: return SceneKind::EmptyVault;
    case ScreenKind::Settings: return SceneKind::Settings;
    case ScreenKind::Palette: return SceneKind::Palette;
    case ScreenKind::Notices: return SceneKind::Notices;
    case ScreenKind::Dashboard: return SceneKind::Dashboard;
    case ScreenKind::Properties: return SceneKind::Properties;
    case ScreenKind::Markdown: return SceneKind::Markdown;
    case ScreenKind::Math: return SceneKind::Math;
    case ScreenKind::Table: return SceneKind::Table;
    case ScreenKind::Template: return SceneKind::Template;
    case ScreenKind::Canvas: return SceneKind::Canvas;
    case ScreenKind::Drawing: return SceneKind::Drawing;
    case ScreenKind::ReleaseNotes: return SceneKind::ReleaseNotes;
    case ScreenKind::Connect:
    case ScreenKind::ConnectVaults: return SceneKind::Connect;
    case ScreenKind::Toggles: return SceneKind::Toggles;
    case ScreenKind::Welcome: return SceneKind::Welcome;
    case ScreenKind::Tabs: return SceneKind::Tabs;
    case ScreenKind::History: return SceneKind::History;
    case ScreenKind::Panels: return SceneKind::Panels;
    case ScreenKind::PluginReview: return SceneKind::PluginReview;
    case ScreenKind::PluginPage: return SceneKind::PluginPage;
    case ScreenKind::View: return SceneKind::View;
    case ScreenKind::Panel: return SceneKind::Panel;
    case ScreenKind::Timings: return SceneKind::Timings;
    case ScreenKind::Update: return SceneKind::Update;
    case ScreenKind::PluginPreview: return SceneKind::Plugin;
    }
    return SceneKind::Empty;
}

RunOptions top_level_options(const Cli& line, CliExit& exit) {
    RunOptions options;
    options.vault = line.vault;
    options.record = line.record;
    options.multi = line.multi;
    options.after_update = line.after_update;
    if (line.preview) {
        std::optional<PreviewScene> scene = parse_old_preview_name(*line.preview);
        if (!scene) {
            print(stderr, "tavrik: there's no screen " + curly_quoted(*line.preview) + "; tavrik preview --list lists them\n");
            exit.code = 2;
            return options;
        }
        options.preview = std::move(*scene);
    } else if (line.record) {
        options.preview = PreviewScene{};
    }
    return options;
}

std::variant<RunOptions, CliExit> preview_failure(std::string_view error) {
    print(stderr, "tavrik preview: " + std::string(error) + "\n");
    return CliExit{2};
}

std::variant<RunOptions, CliExit> show_screen(const PreviewArgs& args) {
    const PreviewScreen& screen = *args.screen;
    std::vector<std::string> plugin_values = args.plugin;
    std::optional<std::filesystem::path> record = args.record;
    bool trust = args.trust;
    std::string plugin_id, preview_name;
    if (screen.kind == ScreenKind::PluginPreview) {
        if (screen.words.empty() || screen.words.front().empty()) return preview_failure("which screen?");
        const std::string& text = screen.words.front();
        std::size_t slash = text.find('/');
        if (slash == std::string::npos) {
            return preview_failure("there's no screen " + curly_quoted(text) + "; tavrik preview --list lists them");
        }
        plugin_id = text.substr(0, slash);
        preview_name = text.substr(slash + 1);
        if (Result<std::string> id = check_plugin_id(plugin_id); !id) {
            return preview_failure(curly_quoted(text) + ": " + id.error());
        }
        std::vector<std::string> rest(screen.words.begin() + 1, screen.words.end());
        std::variant<OwnOptions, cli::ParseError> own = parse_own_options(rest);
        if (auto* error = std::get_if<cli::ParseError>(&own)) {
            // Help asked of the options is an answer, not a failure.
            print(error->to_stdout() ? stdout : stderr, error->text);
            return CliExit{error->exit_code()};
        }
        const OwnOptions& o = std::get<OwnOptions>(own);
        if (o.record) record = o.record;
        trust = trust || o.trust;
        plugin_values.insert(plugin_values.end(), o.plugin.begin(), o.plugin.end());
    } else if ((screen.kind == ScreenKind::PluginPage || screen.kind == ScreenKind::View || screen.kind == ScreenKind::Panel) &&
               plugin_values.empty()) {
        return preview_failure("that screen is a plugin's: name it with --plugin DIR");
    }

    RunOptions options;
    for (const std::string& value : plugin_values) {
        Result<std::filesystem::path> folder = resolve_preview_plugin(value);
        if (!folder) return preview_failure(folder.error());
        options.plugins.push_back(*folder);
    }

    PreviewScene scene;
    scene.kind = scene_of(screen.kind);
    if (screen.kind == ScreenKind::PluginPreview) {
        std::optional<LoadedPlugin> found;
        for (const std::filesystem::path& folder : options.plugins) {
            Result<LoadedPlugin> loaded = load_preview_plugin(folder);
            if (loaded && loaded->id == plugin_id) {
                found = *loaded;
                break;
            }
        }
        if (!found) {
            Result<std::filesystem::path> installed = resolve_preview_plugin(plugin_id);
            if (!installed) return preview_failure(installed.error());
            Result<LoadedPlugin> loaded = load_preview_plugin(*installed);
            if (!loaded) return preview_failure(loaded.error());
            found = *loaded;
            options.plugins.push_back(*installed);
        }
        bool declared = std::any_of(found->previews.begin(), found->previews.end(),
                                    [&](const PluginPreviewInfo& p) { return p.name == preview_name; });
        if (!declared) {
            if (found->previews.empty()) return preview_failure(plugin_id + " has no previews of its own");
            std::string names;
            for (const PluginPreviewInfo& p : found->previews) names += (names.empty() ? "" : ", ") + p.name;
            return preview_failure(plugin_id + " has no preview " + curly_quoted(preview_name) + "; it has " + names);
        }
        scene.plugin = plugin_id;
        scene.name = preview_name;
    } else {
        scene.text = screen.text;
        scene.slide = screen.slide;
        scene.vaults = screen.kind == ScreenKind::ConnectVaults;
        scene.compare = screen.compare;
        scene.now = screen.now;
        scene.settings = screen.settings;
    }
    options.preview = std::move(scene);
    options.record = record;
    options.trust = trust;
    return options;
}

}  // namespace

Result<std::filesystem::path> resolve_preview_plugin(std::string_view text) {
    std::filesystem::path folder(text);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        if (!check_plugin_id(text)) return make_error("there's no folder " + std::string(text));
        std::optional<std::filesystem::path> home = config_dir();
        if (!home) return make_error(std::string(kNoConfigHome));
        folder = *home / "plugins" / std::string(text);
        if (!std::filesystem::is_directory(folder, ec)) {
            return make_error("there's no folder " + std::string(text) + ", and no plugin installed with that id");
        }
    }
    if (Result<LoadedPlugin> loaded = load_preview_plugin(folder); !loaded) return make_error(loaded.error());
    std::filesystem::path canonical = std::filesystem::canonical(folder, ec);
    return ec ? folder : canonical;
}

std::string preview_listing(const std::vector<std::string>& plugin_values) {
    const cli::CommandSpec& top = cli_command();
    const cli::CommandSpec* preview = nullptr;
    for (const cli::CommandSpec& sub : top.subcommands)
        if (sub.name == "preview") preview = &sub;
    std::string out = "Screens for tavrik preview SCREEN (each has --help; any takes --record DIR and --plugin DIR):\n\n";
    std::size_t width = 0;
    for (const cli::CommandSpec& screen : preview->subcommands) width = std::max(width, screen.name.size());
    for (const cli::CommandSpec& screen : preview->subcommands) {
        out += "  " + screen.name + std::string(width - screen.name.size(), ' ') + "  " + screen.about + "\n";
    }

    std::vector<LoadedPlugin> plugins;
    if (std::optional<std::filesystem::path> home = config_dir()) {
        for (PluginLoad& load : package_plugin_tools().list_plugin_folders(*home)) {
            if (auto* plugin = std::get_if<LoadedPlugin>(&load)) plugins.push_back(std::move(*plugin));
        }
    }
    for (const std::string& value : plugin_values) {
        Result<std::filesystem::path> folder = resolve_preview_plugin(value);
        Result<LoadedPlugin> loaded = folder ? load_preview_plugin(*folder) : Result<LoadedPlugin>(make_error(folder.error()));
        if (!loaded) {
            print(stderr, "tavrik preview: " + loaded.error() + "\n");
            continue;
        }
        plugins.push_back(*loaded);
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (const LoadedPlugin& plugin : plugins) {
        for (const PluginPreviewInfo& p : plugin.previews) entries.emplace_back(plugin.id + "/" + p.name, p.summary);
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    if (!entries.empty()) {
        out += "\nPlugins' own, for tavrik preview ID/NAME:\n\n";
        width = 0;
        for (const auto& [name, summary] : entries) width = std::max(width, name.size());
        for (const auto& [name, summary] : entries) {
            out += "  " + name + std::string(width - name.size(), ' ') + "  " + summary + "\n";
        }
    }
    return out;
}

Result<std::vector<std::filesystem::path>> write_app_icons(const std::filesystem::path& folder) {
    return write_icon_assets(folder);
}

std::variant<RunOptions, CliExit> run_preview_command(const Cli& line) {
    if (!line.command) {
        CliExit exit;
        RunOptions options = top_level_options(line, exit);
        if (exit.code != 0) return exit;
        return options;
    }
    if (const auto* plugin = std::get_if<PluginCommand>(&*line.command)) return CliExit{run_plugin_command(*plugin)};
    if (const auto* icon = std::get_if<IconCommand>(&*line.command)) {
        Result<std::vector<std::filesystem::path>> written = write_app_icons(icon->dir);
        if (!written) {
            print(stderr, "tavrik icon: " + written.error() + "\n");
            return CliExit{1};
        }
        std::string out;
        for (const std::filesystem::path& path : *written) out += path.string() + "\n";
        print(stdout, out);
        return CliExit{0};
    }
    const PreviewArgs& args = std::get<PreviewArgs>(*line.command);
    if (!args.screen || args.list) {
        print(stdout, preview_listing(args.plugin));
        return CliExit{0};
    }
    return show_screen(args);
}

}  // namespace tavrik
