#include "app/process/command_line/cli_grammar.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "shared/version.h"

namespace tavrik {
namespace {

using cli::ArgKind;
using cli::ArgSpec;
using cli::CommandSpec;
using cli::ErrorKind;
using cli::Matches;
using cli::ValueType;

constexpr std::string_view kFolderHelp = "The plugin's folder; the one you're in otherwise";

ArgSpec positional(std::string id, std::string value_name, std::string help, ValueType type, bool required) {
    ArgSpec a;
    a.id = std::move(id);
    a.kind = ArgKind::Positional;
    a.value_name = std::move(value_name);
    a.help = std::move(help);
    a.type = type;
    a.required = required;
    return a;
}

ArgSpec option(std::string id, std::string long_name, std::string value_name, std::string help, ValueType type) {
    ArgSpec a;
    a.id = std::move(id);
    a.kind = ArgKind::Value;
    a.long_name = std::move(long_name);
    a.value_name = std::move(value_name);
    a.help = std::move(help);
    a.type = type;
    return a;
}

ArgSpec flag(std::string id, std::string long_name, std::string help) {
    ArgSpec a;
    a.id = std::move(id);
    a.kind = ArgKind::Switch;
    a.long_name = std::move(long_name);
    a.help = std::move(help);
    return a;
}

ArgSpec folder_arg() { return positional("folder", "FOLDER", std::string(kFolderHelp), ValueType::Path, false); }

CommandSpec command(std::string name, std::string about, std::vector<ArgSpec> args = {}) {
    CommandSpec c;
    c.name = std::move(name);
    c.about = std::move(about);
    c.args = std::move(args);
    return c;
}

struct ScreenRow {
    std::string_view name;
    ScreenKind kind;
};

constexpr std::array<ScreenRow, 27> kScreens = {{
    {"empty", ScreenKind::Empty},
    {"empty-vault", ScreenKind::EmptyVault},
    {"settings", ScreenKind::Settings},
    {"palette", ScreenKind::Palette},
    {"notices", ScreenKind::Notices},
    {"dashboard", ScreenKind::Dashboard},
    {"properties", ScreenKind::Properties},
    {"markdown", ScreenKind::Markdown},
    {"math", ScreenKind::Math},
    {"table", ScreenKind::Table},
    {"template", ScreenKind::Template},
    {"canvas", ScreenKind::Canvas},
    {"drawing", ScreenKind::Drawing},
    {"release-notes", ScreenKind::ReleaseNotes},
    {"connect", ScreenKind::Connect},
    {"connect-vaults", ScreenKind::ConnectVaults},
    {"toggles", ScreenKind::Toggles},
    {"welcome", ScreenKind::Welcome},
    {"tabs", ScreenKind::Tabs},
    {"history", ScreenKind::History},
    {"panels", ScreenKind::Panels},
    {"plugin-review", ScreenKind::PluginReview},
    {"plugin-page", ScreenKind::PluginPage},
    {"view", ScreenKind::View},
    {"panel", ScreenKind::Panel},
    {"timings", ScreenKind::Timings},
    {"update", ScreenKind::Update},
}};

std::vector<CommandSpec> preview_screens() {
    std::vector<CommandSpec> s;
    s.push_back(command("empty", "Nothing open: the greeting"));
    s.back().hidden_aliases = {"hello"};
    s.push_back(command("empty-vault", "A vault with no notes in it, a fresh one in a temporary folder"));
    s.push_back(command("settings", "Settings, on PAGE when one's named",
                        {positional("page", "PAGE",
                                    "A page's id, like plugins or daily-notes; plugins/ID opens a plugin's own page",
                                    ValueType::Text, false)}));
    s.push_back(command("palette", "The quick switcher"));
    s.push_back(command("notices", "A notice of each kind, staying until closed"));
    s.push_back(command("dashboard", "A sample custom tab, the way a plugin's dashboard would be"));
    s.push_back(command("properties", "A note with a property of each type, among more tabs than fit"));
    s.push_back(command("markdown", "A note with a block a plugin's renderer draws, and a mermaid diagram"));
    s.push_back(command("math", "A note with math: formulas among text, display blocks, and one that doesn't parse"));
    s.push_back(command("table", "A note with a table written in its grid, the caret in a cell and its grips out"));
    s.push_back(command("template", "A template's questions, asked as it's put in a note (in a temporary vault)"));
    s.push_back(command("canvas", "A board (a .canvas file): text cards, a note on a card, a link, a group and arrows"));
    s.push_back(command("drawing", "A drawing (an .excalidraw file) in its tab, beside a note it's shown in"));
    s.push_back(command("release-notes", "This build's release notes, in their tab, as after an update"));
    s.push_back(command("connect", "Connecting to a server, at signing in, with a sample server's answers"));
    s.push_back(command("connect-vaults", "Connecting to a server, at picking one of its vaults"));
    s.push_back(command("toggles", "A note that folds: a heading, a list with items under items, two toggles"));
    s.push_back(command("welcome", "The welcome tour, on SLIDE when one's named (1 is the first after the hello)",
                        {positional("slide", "SLIDE", "Which slide, counted from the hello's 0", ValueType::Whole, false)}));
    s.push_back(command("tabs", "More tabs than fit, with the list of every tab open"));
    s.push_back(command("history", "A note kept over a few days, its History panel open",
                        {flag("compare", "compare", "A version over it in full too: an older one, against the note now"),
                         flag("now", "now", "Compare the newest version rather than an older one")}));
    ArgSpec which = positional("which", "WHICH", "A plugin's panel, or menu for the list of every panel", ValueType::Text, false);
    which.choices = {"goals", "tasks", "sync", "menu"};
    s.push_back(command("panels", "Panels and status bar items the way plugins add them: Note info, or WHICH", {which}));
    s.push_back(command("plugin-review",
                        "The prompt asking to let a plugin run: a --plugin one's, or a sample's that asks for a lot",
                        {positional("id", "ID", "A --plugin one's id; the first's otherwise", ValueType::Text, false)}));
    s.push_back(command("plugin-page", "A --plugin one's page in Settings: what it may do, its sites, its log",
                        {positional("id", "ID", "Its id; the first --plugin's otherwise", ValueType::Text, false)}));
    s.push_back(command("view", "A kind of tab a --plugin one adds, opened once its script adds it",
                        {positional("key", "KEY", "What its script calls it, like board (or ID/KEY)", ValueType::Text, true)}));
    s.push_back(command("panel", "A panel a --plugin one adds, opened once its script adds it",
                        {positional("key", "KEY", "What its script calls it, like tasks (or ID/KEY)", ValueType::Text, true)}));
    s.push_back(command("timings", "The frame timings overlay, over a note (dev mode's \"Show frame timings\")"));
    s.push_back(command("update", "An update ready to install: its notice, or Settings' updates",
                        {flag("settings", "settings", "Settings > General's updates, rather than the notice")}));
    for (CommandSpec& screen : s) screen.help_subcommand = false;
    return s;
}

CommandSpec preview_command() {
    CommandSpec p = command("preview", "For developers: draw one of tavrik's own screens with sample notes, leaving your session alone");
    ArgSpec record = option("record", "record", "DIR", "Save it frame by frame, 60 a second, as PNGs in DIR, then quit",
                            ValueType::Path);
    record.global = true;
    ArgSpec plugin = option("plugin", "plugin", "DIR|ID",
                            "Load a plugin into it for the look: its folder, or an installed one's id (again for more)",
                            ValueType::Text);
    plugin.global = true;
    plugin.repeatable = true;
    ArgSpec trust = flag("trust", "trust",
                         "Let its plugins reach beyond it: the network, signing in, reading the clipboard, opening links");
    trust.global = true;
    p.args = {record, plugin, trust, flag("list", "list", "List every screen")};
    p.subcommands = preview_screens();
    p.help_subcommand = false;
    p.external_subcommands = true;
    p.subcommand_value_name = "SCREEN";
    p.subcommand_heading = "Screens";
    p.after_help =
        "A plugin's own previews are ID/NAME, like wenmo.tasks/board.\n"
        "tavrik preview on its own, or with --list, lists every screen, plugins' too.";
    return p;
}

CommandSpec build_cli_command() {
    CommandSpec top;
    top.name = "tavrik";
    top.version = kVersion;
    top.about = "Plain markdown notes";
    top.long_about =
        "Plain markdown notes.\n\nOne tavrik runs at a time: starting it again brings the running one forward, opening "
        "VAULT there when one is given.";
    ArgSpec preview = option("preview", "preview", "SCREEN", "The old spelling of `tavrik preview SCREEN`, like settings:plugins",
                             ValueType::Text);
    preview.hidden = true;
    ArgSpec record = option("record", "record", "DIR",
                            "The old spelling of `tavrik preview \u2026 --record DIR`; alone, it records the greeting",
                            ValueType::Path);
    record.hidden = true;
    ArgSpec dev = flag("dev", "dev",
                       "Show what's for developers: the Performance view, plugins' script time, frame timings, slow frames in "
                       "the log (or TAVRIK_DEV=1)");
    dev.global = true;
    ArgSpec after = option("after_update", "after-update", "PID",
                           "Started by an update: wait for the tavrik it replaces (this process id) to quit, then take over",
                           ValueType::U32);
    after.hidden = true;
    ArgSpec multi;
    multi.id = "multi";
    multi.kind = ArgKind::AttachedOptional;
    multi.long_name = "multi";
    multi.value_name = "NAME";
    multi.when_bare = "2";
    multi.help =
        "Run beside the tavrik already running, as another computer would: its own config folder (tavrik-NAME, tavrik-2 "
        "when unnamed), session and sign-ins. For trying a remote vault from two windows on one machine";
    top.args = {positional("vault", "VAULT", "A folder of notes to open, or a file to open in a tab (a note, a picture, a board); otherwise the last folder", ValueType::Path, false),
                preview, record, dev, after, multi};

    CommandSpec plugin = command("plugin", "Make, check, pack and install plugins");
    plugin.subcommand_required = true;
    plugin.help_when_empty = true;
    plugin.after_help =
        "The signing key is kept in tavrik's config folder (signing.key, readable only by you), or given in "
        "TAVRIK_SIGNING_KEY. How to write a plugin: docs/plugins, and tavrik plugin api.";
    CommandSpec icon = command("icon", "For developers: write the app's icon files a release build packs (an .icns, an .ico and PNGs)");
    ArgSpec dir = positional("dir", "DIR", "Where to write them", ValueType::Path, false);
    dir.default_value = "assets/icon";
    icon.args = {dir};
    top.subcommands = {preview_command(), add_plugin_subcommands(std::move(plugin)), icon};
    return top;
}

CommandSpec build_own_options() {
    CommandSpec c = command("tavrik-app", "The options after a plugin's own preview's name");
    ArgSpec plugin = option("plugin", "plugin", "DIR|ID", "", ValueType::Text);
    plugin.repeatable = true;
    c.args = {option("record", "record", "DIR", "", ValueType::Path), plugin, flag("trust", "trust", "")};
    return c;
}

[[noreturn]] void mismatch(std::string_view id, std::string_view why) {
    std::fprintf(stderr, "Mismatch between definition and access of `%.*s`. %.*s\n", static_cast<int>(id.size()), id.data(),
                 static_cast<int>(why.size()), why.data());
    std::abort();
}

std::optional<std::uint64_t> whole_number(std::string_view id, const std::optional<std::string>& text, std::uint64_t max) {
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint64_t n = 0;
    if (digits.empty()) mismatch(id, "Could not downcast to a whole number");
    for (char c : digits) {
        if (c < '0' || c > '9' || n > (max - static_cast<std::uint64_t>(c - '0')) / 10) {
            mismatch(id, "Could not downcast to a whole number");
        }
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

std::optional<std::filesystem::path> path_of(const Matches& m, std::string_view id) {
    if (std::optional<std::string> v = m.one(id)) return std::filesystem::path(*v);
    return std::nullopt;
}

ConversionError missing_argument(std::string_view id) {
    return {ErrorKind::MissingRequiredArgument, "the following required argument was not provided: " + std::string(id)};
}
ConversionError missing_subcommand() { return {ErrorKind::MissingSubcommand, "a subcommand is required but one was not provided"}; }
ConversionError invalid_subcommand(std::string_view name) {
    return {ErrorKind::InvalidSubcommand, "the subcommand '" + std::string(name) + "' wasn't recognized"};
}

Converted<PreviewScreen> screen_from(const std::string& name, const Matches& m) {
    PreviewScreen screen;
    const ScreenRow* row = nullptr;
    for (const ScreenRow& r : kScreens)
        if (r.name == name) row = &r;
    if (!row) {
        screen.kind = ScreenKind::PluginPreview;
        screen.words = m.external;
        return screen;
    }
    screen.kind = row->kind;
    switch (row->kind) {
    case ScreenKind::Settings: screen.text = m.one("page"); break;
    case ScreenKind::Panels: screen.text = m.one("which"); break;
    case ScreenKind::PluginReview:
    case ScreenKind::PluginPage: screen.text = m.one("id"); break;
    case ScreenKind::View:
    case ScreenKind::Panel:
        screen.text = m.one("key");
        if (!screen.text) return missing_argument("key");
        break;
    case ScreenKind::Welcome: screen.slide = whole_number("slide", m.one("slide"), UINT64_MAX); break;
    case ScreenKind::History:
        screen.compare = m.has("compare");
        screen.now = m.has("now");
        break;
    case ScreenKind::Update: screen.settings = m.has("settings"); break;
    default: break;
    }
    return screen;
}

template <typename T, typename U>
bool take(Converted<U> from, T& into, ConversionError& error) {
    if (auto* e = std::get_if<ConversionError>(&from)) {
        error = std::move(*e);
        return false;
    }
    into = std::move(std::get<U>(from));
    return true;
}

}  // namespace

Converted<SignersCommand> signers_from_matches(const Matches& m) {
    if (!m.subcommand_name || !m.subcommand) return missing_subcommand();
    const std::string& name = *m.subcommand_name;
    const Matches& s = *m.subcommand;
    if (name == "list") return SignersCommand{SignersCommand::List{path_of(s, "folder")}};
    if (name == "rotate") return SignersCommand{SignersCommand::Rotate{path_of(s, "folder")}};
    if (name == "add" || name == "remove") {
        std::optional<std::string> key = s.one("key");
        if (!key) return missing_argument("key");
        if (name == "add") return SignersCommand{SignersCommand::Add{*key, path_of(s, "folder")}};
        return SignersCommand{SignersCommand::Remove{*key, path_of(s, "folder")}};
    }
    return invalid_subcommand(name);
}

CommandSpec add_signers_subcommands(CommandSpec signers) {
    signers.subcommands.push_back(command("list", "The keys that may sign its updates", {folder_arg()}));
    signers.subcommands.push_back(
        command("add", "Let another key sign its updates too: a teammate's, or your new one",
                {positional("key", "KEY", "Its public key, 64 hex digits (tavrik plugin keygen prints it)", ValueType::Text, true),
                 folder_arg()}));
    signers.subcommands.push_back(
        command("remove", "Stop a key signing its updates: a teammate's who left, or a key retired",
                {positional("key", "KEY", "Its public key, or its fingerprint", ValueType::Text, true), folder_arg()}));
    signers.subcommands.push_back(
        command("rotate", "Hand over from your old key to your new one, after tavrik plugin keygen --rotate", {folder_arg()}));
    return signers;
}

CommandSpec add_plugin_subcommands(CommandSpec plugin) {
    plugin.subcommands.push_back(command(
        "new", "A new plugin: plugin.toml, main.rn and a readme",
        {positional("id", "ID", "Its id: who you are, a dot, and its name, like you.word-goal", ValueType::Text, true),
         positional("folder", "FOLDER", "Where to make it; a folder named after its id otherwise", ValueType::Path, false)}));
    plugin.subcommands.push_back(
        command("check", "Read its manifest and compile its script, listing every problem with its line", {folder_arg()}));
    ArgSpec out = option("out", "out", "DIR", "Where to write the package", ValueType::Path);
    out.default_value = ".";
    plugin.subcommands.push_back(command("pack", "Check it, then write AUTHOR.NAME-VERSION.tavrik-plugin, signed with your key",
                                         {folder_arg(), out, flag("unsigned", "unsigned", "Don't sign it")}));
    ArgSpec rotate = flag("rotate", "rotate",
                          "Make a new one your plugins hand over to (signers rotate); the old one is kept until they have");
    rotate.conflicts_with = {"force"};
    ArgSpec force = flag("force", "force",
                         "Make a new one over the one there; plugins signed with the old one can't be updated with it");
    force.conflicts_with = {"rotate"};
    plugin.subcommands.push_back(command("keygen", "Make a key to sign your packages with", {rotate, force}));
    CommandSpec signers = command("signers", "Who may sign a plugin's updates: its signers.toml");
    signers.subcommand_required = true;
    signers.help_when_empty = true;
    plugin.subcommands.push_back(add_signers_subcommands(std::move(signers)));
    plugin.subcommands.push_back(
        command("dev", "Link a folder into tavrik's plugins; a running tavrik reloads it each time a file is saved", {folder_arg()}));
    plugin.subcommands.push_back(
        command("install", "Install a package; tavrik asks before it runs anything",
                {positional("file", "FILE", "A .tavrik-plugin package", ValueType::Path, true),
                 flag("downgrade", "downgrade", "Install it even when it's older than the version installed")}));
    plugin.subcommands.push_back(command(
        "uninstall", "Remove a plugin, and its data unless --keep-data",
        {positional("id", "ID", "Its id, like you.word-goal", ValueType::Text, true),
         flag("keep_data", "keep-data", "Keep its settings, what it kept and its secrets, for next time")}));
    plugin.subcommands.push_back(command(
        "api", "Print the script API a plugin can use, as docs/plugins/api.md has it",
        {positional("module", "MODULE", "Only this module, like notes", ValueType::Text, false)}));
    return plugin;
}

const CommandSpec& cli_command() {
    static const CommandSpec spec = build_cli_command();
    return spec;
}

const CommandSpec& own_options_command() {
    static const CommandSpec spec = build_own_options();
    return spec;
}

Converted<PluginCommand> plugin_command_from_matches(const Matches& m) {
    if (!m.subcommand_name || !m.subcommand) return missing_subcommand();
    const std::string& name = *m.subcommand_name;
    const Matches& s = *m.subcommand;
    if (name == "new") {
        std::optional<std::string> id = s.one("id");
        if (!id) return missing_argument("id");
        return PluginCommand{PluginCommand::New{*id, path_of(s, "folder")}};
    }
    if (name == "check") return PluginCommand{PluginCommand::Check{path_of(s, "folder")}};
    if (name == "pack") {
        std::optional<std::filesystem::path> out = path_of(s, "out");
        if (!out) return missing_argument("out");
        return PluginCommand{PluginCommand::Pack{path_of(s, "folder"), *out, s.has("unsigned")}};
    }
    if (name == "keygen") return PluginCommand{PluginCommand::Keygen{s.has("rotate"), s.has("force")}};
    if (name == "signers") {
        SignersCommand signers;
        ConversionError error;
        if (!take(signers_from_matches(s), signers, error)) return error;
        return PluginCommand{PluginCommand::Signers{std::move(signers)}};
    }
    if (name == "dev") return PluginCommand{PluginCommand::Dev{path_of(s, "folder")}};
    if (name == "install") {
        std::optional<std::filesystem::path> file = path_of(s, "file");
        if (!file) return missing_argument("file");
        return PluginCommand{PluginCommand::Install{*file, s.has("downgrade")}};
    }
    if (name == "uninstall") {
        std::optional<std::string> id = s.one("id");
        if (!id) return missing_argument("id");
        return PluginCommand{PluginCommand::Uninstall{*id, s.has("keep_data")}};
    }
    if (name == "api") return PluginCommand{PluginCommand::Api{s.one("module")}};
    return invalid_subcommand(name);
}

Converted<PreviewArgs> preview_args_from_matches(const Matches& m) {
    PreviewArgs args;
    if (m.subcommand_name) {
        const Matches empty;
        PreviewScreen screen;
        ConversionError error;
        if (!take(screen_from(*m.subcommand_name, m.subcommand ? *m.subcommand : empty), screen, error)) return error;
        if (screen.kind == ScreenKind::PluginPreview) screen.words = m.external;
        args.screen = std::move(screen);
    }
    args.record = path_of(m, "record");
    args.plugin = m.all("plugin");
    args.trust = m.has("trust");
    args.list = m.has("list");
    return args;
}

Converted<Cli> cli_from_matches(const Matches& m) {
    Cli cli;
    cli.vault = path_of(m, "vault");
    cli.preview = m.one("preview");
    cli.record = path_of(m, "record");
    cli.dev = m.has("dev");
    if (std::optional<std::uint64_t> pid = whole_number("after_update", m.one("after_update"), UINT32_MAX)) {
        cli.after_update = static_cast<std::uint32_t>(*pid);
    }
    cli.multi = m.one("multi");
    if (!m.subcommand_name) return cli;
    const std::string& name = *m.subcommand_name;
    const Matches empty;
    const Matches& sub = m.subcommand ? *m.subcommand : empty;
    ConversionError error;
    if (name == "preview") {
        PreviewArgs preview;
        if (!take(preview_args_from_matches(sub), preview, error)) return error;
        cli.command = CliCommand{std::move(preview)};
    } else if (name == "plugin") {
        PluginCommand plugin;
        if (!take(plugin_command_from_matches(sub), plugin, error)) return error;
        cli.command = CliCommand{std::move(plugin)};
    } else if (name == "icon") {
        std::optional<std::filesystem::path> dir = path_of(sub, "dir");
        if (!dir) return missing_argument("dir");
        cli.command = CliCommand{IconCommand{*dir}};
    } else {
        return invalid_subcommand(name);
    }
    return cli;
}

std::variant<Cli, cli::ParseError> parse_cli_words(const std::vector<std::string>& words, std::string_view bin) {
    cli::ParseResult parsed = cli::parse_words(cli_command(), words, bin);
    if (auto* error = std::get_if<cli::ParseError>(&parsed)) return std::move(*error);
    Converted<Cli> converted = cli_from_matches(std::get<Matches>(parsed));
    if (auto* error = std::get_if<ConversionError>(&converted)) {
        return cli::conversion_error(error->kind, error->message, cli_command(), bin);
    }
    return std::move(std::get<Cli>(converted));
}

std::variant<OwnOptions, cli::ParseError> parse_own_options(const std::vector<std::string>& words) {
    const CommandSpec& spec = own_options_command();
    cli::ParseResult parsed = cli::parse_words(spec, words, spec.name);
    if (auto* error = std::get_if<cli::ParseError>(&parsed)) return std::move(*error);
    const Matches& m = std::get<Matches>(parsed);
    return OwnOptions{path_of(m, "record"), m.all("plugin"), m.has("trust")};
}

}  // namespace tavrik
