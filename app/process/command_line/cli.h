#pragma once
// The parsed command line as typed records: the top level (`Cli`), its subcommand
// (`CliCommand`), the preview subcommand with its screens, the options after a plugin's own
// preview, and the plugin subcommands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavrik {

enum class ScreenKind : std::uint8_t {
    Empty, EmptyVault, Settings, Palette, Notices, Dashboard, Properties, Markdown, Math, Table, Template,
    Canvas, Drawing, ReleaseNotes, Connect, ConnectVaults, Toggles, Welcome, Tabs, History, Panels,
    PluginReview, PluginPage, View, Panel, Timings, Update, PluginPreview,
};

struct PreviewScreen {
    ScreenKind kind = ScreenKind::Empty;
    // Settings: page; Panels: which; PluginReview, PluginPage: id; View, Panel: key.
    std::optional<std::string> text;
    std::optional<std::uint64_t> slide;  // Welcome
    bool compare = false;                // History
    bool now = false;                    // History
    bool settings = false;               // Update
    // PluginPreview: the name as typed, then every word after it, untouched.
    std::vector<std::string> words;
    friend bool operator==(const PreviewScreen&, const PreviewScreen&) = default;
};

struct PreviewArgs {
    std::optional<PreviewScreen> screen;
    std::optional<std::filesystem::path> record;
    std::vector<std::string> plugin;
    bool trust = false;
    bool list = false;
    friend bool operator==(const PreviewArgs&, const PreviewArgs&) = default;
};

// The options after a plugin's own preview's name.
struct OwnOptions {
    std::optional<std::filesystem::path> record;
    std::vector<std::string> plugin;
    bool trust = false;
    friend bool operator==(const OwnOptions&, const OwnOptions&) = default;
};

struct SignersCommand {
    struct List { std::optional<std::filesystem::path> folder; };
    struct Add { std::string key; std::optional<std::filesystem::path> folder; };
    struct Remove { std::string key; std::optional<std::filesystem::path> folder; };
    struct Rotate { std::optional<std::filesystem::path> folder; };
    std::variant<List, Add, Remove, Rotate> command;
};

struct PluginCommand {
    struct New { std::string id; std::optional<std::filesystem::path> folder; };
    struct Check { std::optional<std::filesystem::path> folder; };
    struct Pack { std::optional<std::filesystem::path> folder; std::filesystem::path out; bool unsigned_ = false; };
    struct Keygen { bool rotate = false; bool force = false; };
    struct Signers { SignersCommand signers; };
    struct Dev { std::optional<std::filesystem::path> folder; };
    struct Install { std::filesystem::path file; bool downgrade = false; };
    struct Uninstall { std::string id; bool keep_data = false; };
    struct Api { std::optional<std::string> module; };
    std::variant<New, Check, Pack, Keygen, Signers, Dev, Install, Uninstall, Api> command;
};

struct IconCommand {
    std::filesystem::path dir;
};

using CliCommand = std::variant<PreviewArgs, PluginCommand, IconCommand>;

struct Cli {
    std::optional<std::filesystem::path> vault;
    std::optional<CliCommand> command;
    std::optional<std::string> preview;
    std::optional<std::filesystem::path> record;
    bool dev = false;
    std::optional<std::uint32_t> after_update;
    std::optional<std::string> multi;
};

}  // namespace tavrik
