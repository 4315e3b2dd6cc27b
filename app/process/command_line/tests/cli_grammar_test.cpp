// The command line's records from word lists: the top level, preview screens and their
// options, the plugin subcommands, the conversions' own errors, and the older names.

#include "app/process/command_line/cli_grammar.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/process/command_line/parse_cli.h"

namespace tavrik {
namespace {

using cli::ErrorKind;

Cli parsed(const std::vector<std::string>& words) {
    std::variant<Cli, cli::ParseError> r = parse_cli_words(words, "tavrik");
    if (auto* e = std::get_if<cli::ParseError>(&r)) {
        ADD_FAILURE() << "refused: " << e->text;
        return {};
    }
    return std::get<Cli>(r);
}

std::optional<ErrorKind> refusal(const std::vector<std::string>& words) {
    std::variant<Cli, cli::ParseError> r = parse_cli_words(words, "tavrik");
    if (auto* e = std::get_if<cli::ParseError>(&r)) return e->kind;
    return std::nullopt;
}

PreviewArgs preview_of(const std::vector<std::string>& words) {
    Cli c = parsed(words);
    if (!c.command || !std::holds_alternative<PreviewArgs>(*c.command)) {
        ADD_FAILURE() << "no preview";
        return {};
    }
    return std::get<PreviewArgs>(*c.command);
}

PluginCommand plugin_of(const std::vector<std::string>& words) {
    Cli c = parsed(words);
    if (!c.command || !std::holds_alternative<PluginCommand>(*c.command)) {
        ADD_FAILURE() << "no plugin command";
        return {};
    }
    return std::get<PluginCommand>(*c.command);
}

TEST(CliGrammar, TopLevelRecords) {
    Cli none = parsed({});
    EXPECT_FALSE(none.vault || none.command || none.preview || none.record || none.after_update || none.multi || none.dev);

    for (const auto& words : {std::vector<std::string>{"D:\\Notes", "--dev"}, {"--dev", "D:\\Notes"}}) {
        Cli c = parsed(words);
        EXPECT_EQ(c.vault, std::filesystem::path("D:\\Notes"));
        EXPECT_TRUE(c.dev);
    }
    EXPECT_EQ(parsed({"--multi"}).multi, "2");
    EXPECT_EQ(parsed({"--multi=lab"}).multi, "lab");
    Cli spaced = parsed({"--multi", "lab"});
    EXPECT_EQ(spaced.multi, "2");
    EXPECT_EQ(spaced.vault, std::filesystem::path("lab"));
    EXPECT_EQ(parsed({"--after-update", "4294967295"}).after_update, 4294967295u);
    EXPECT_EQ(parsed({"--after-update=7"}).after_update, 7u);
    Cli old = parsed({"--preview", "settings:plugins"});
    EXPECT_EQ(old.preview, "settings:plugins");
    EXPECT_FALSE(old.command);
    EXPECT_EQ(parsed({"--record=out"}).record, std::filesystem::path("out"));
    // A bare word that names a subcommand starts it; a path in front keeps it a vault.
    EXPECT_TRUE(parsed({"preview"}).command);
    EXPECT_EQ(parsed({"./preview"}).vault, std::filesystem::path("./preview"));
    // --dev is global: after a subcommand it still sets the top-level switch.
    EXPECT_TRUE(parsed({"preview", "timings", "--dev"}).dev);
    EXPECT_TRUE(parsed({"plugin", "check", "--dev"}).dev);
    Cli icon = parsed({"icon"});
    ASSERT_TRUE(icon.command);
    EXPECT_EQ(std::get<IconCommand>(*icon.command).dir, std::filesystem::path("assets/icon"));
    EXPECT_EQ(std::get<IconCommand>(*parsed({"icon", "out"}).command).dir, std::filesystem::path("out"));
}

TEST(CliGrammar, RefusedLines) {
    struct Case {
        std::vector<std::string> words;
        ErrorKind kind;
    };
    const Case cases[] = {
        {{"--after-update", "4294967296"}, ErrorKind::InvalidValue},
        {{"--after-update", "-1"}, ErrorKind::InvalidValue},
        {{"--after-update", "+1"}, ErrorKind::InvalidValue},
        {{"--after-update"}, ErrorKind::NoValue},
        {{"--dev", "--dev"}, ErrorKind::ArgumentUsedTwice},
        {{"--dev", "preview", "--dev"}, ErrorKind::ArgumentUsedTwice},
        {{"--dev=1"}, ErrorKind::UnexpectedValue},
        {{"a", "b"}, ErrorKind::UnknownArgument},
        {{"--nonsense"}, ErrorKind::UnknownArgument},
        {{"-x"}, ErrorKind::UnknownArgument},
        {{"--help"}, ErrorKind::DisplayHelp},
        {{"-h"}, ErrorKind::DisplayHelp},
        {{"help"}, ErrorKind::DisplayHelp},
        {{"help", "plugin", "signers"}, ErrorKind::DisplayHelp},
        {{"help", "nothing"}, ErrorKind::InvalidSubcommand},
        {{"-V"}, ErrorKind::DisplayVersion},
        {{"plugin"}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand},
        {{"plugin", "--dev"}, ErrorKind::MissingSubcommand},
        {{"plugin", "signers"}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand},
        {{"preview", "--multi"}, ErrorKind::UnknownArgument},
        {{"preview", "welcome", "-1"}, ErrorKind::UnknownArgument},
        {{"preview", "welcome", "two"}, ErrorKind::InvalidValue},
        {{"preview", "panels", "notes"}, ErrorKind::InvalidValue},
        {{"preview", "view"}, ErrorKind::MissingRequiredArgument},
        {{"preview", "settings", "--list"}, ErrorKind::UnknownArgument},
        {{"plugin", "new"}, ErrorKind::MissingRequiredArgument},
        {{"plugin", "pack", "--out", "a", "--out", "b"}, ErrorKind::ArgumentUsedTwice},
        {{"plugin", "pack", "--out"}, ErrorKind::NoValue},
        {{"plugin", "pack", "--unsigned=yes"}, ErrorKind::UnexpectedValue},
        {{"plugin", "keygen", "--rotate", "--force"}, ErrorKind::ArgumentConflict},
        {{"plugin", "keygen", "--force", "--rotate"}, ErrorKind::ArgumentConflict},
        {{"plugin", "signers", "add"}, ErrorKind::MissingRequiredArgument},
        {{"plugin", "install"}, ErrorKind::MissingRequiredArgument},
        {{"plugin", "uninstall", "a.b", "--keep_data"}, ErrorKind::UnknownArgument},
        {{"plugin", "check", "a", "b"}, ErrorKind::UnknownArgument},
        {{"plugin", "new", "bad\xff"}, ErrorKind::InvalidUtf8},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        EXPECT_EQ(refusal(c.words), c.kind) << line;
    }
}

TEST(CliGrammar, PreviewRecords) {
    PreviewArgs alone = preview_of({"preview"});
    EXPECT_FALSE(alone.screen || alone.record || alone.trust || alone.list);
    EXPECT_TRUE(alone.plugin.empty());

    EXPECT_EQ(preview_of({"preview", "hello"}), preview_of({"preview", "empty"}));
    EXPECT_EQ(preview_of({"preview", "welcome", "0"}).screen->slide, 0u);
    EXPECT_EQ(preview_of({"preview", "welcome", "+1"}).screen->slide, 1u);
    EXPECT_EQ(preview_of({"preview", "panels", "goals"}).screen->text, "goals");
    PreviewScreen view = *preview_of({"preview", "view", "a.b/board"}).screen;
    EXPECT_EQ(view.kind, ScreenKind::View);
    EXPECT_EQ(view.text, "a.b/board");
    PreviewScreen now = *preview_of({"preview", "history", "--now"}).screen;
    EXPECT_TRUE(now.now);
    EXPECT_FALSE(now.compare);
    EXPECT_EQ(preview_of({"preview", "--plugin", "a", "--plugin", "b", "panel", "tasks"}).plugin,
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(preview_of({"preview", "settings", "plugins", "--trust"}), preview_of({"preview", "--trust", "settings", "plugins"}));
    EXPECT_EQ(preview_of({"preview", "--plugin", "a", "settings", "--plugin", "b"}).plugin,
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(preview_of({"preview", "--list"}).list);
    EXPECT_EQ(preview_of({"preview", "connect-vaults"}).screen->kind, ScreenKind::ConnectVaults);
    EXPECT_TRUE(preview_of({"preview", "update", "--settings"}).screen->settings);

    PreviewScreen own = *preview_of({"preview", "wenmo.tasks/board", "--record", "out", "--trust"}).screen;
    EXPECT_EQ(own.kind, ScreenKind::PluginPreview);
    EXPECT_EQ(own.words, (std::vector<std::string>{"wenmo.tasks/board", "--record", "out", "--trust"}));
    std::variant<OwnOptions, cli::ParseError> options = parse_own_options({"--record", "out", "--trust"});
    ASSERT_TRUE(std::holds_alternative<OwnOptions>(options));
    EXPECT_EQ(std::get<OwnOptions>(options), (OwnOptions{std::filesystem::path("out"), {}, true}));
    for (const auto& bad : {std::vector<std::string>{"--list"}, {"--dev"}, {"second"}}) {
        std::variant<OwnOptions, cli::ParseError> refused = parse_own_options(bad);
        ASSERT_TRUE(std::holds_alternative<cli::ParseError>(refused)) << bad[0];
        EXPECT_NE(std::get<cli::ParseError>(refused).text.find("tavrik-app"), std::string::npos);
    }
    // "help" is no word of preview's own: it is a plugin preview's name, judged later.
    EXPECT_EQ(preview_of({"preview", "help"}).screen->kind, ScreenKind::PluginPreview);
}

TEST(CliGrammar, PluginRecords) {
    auto n = std::get<PluginCommand::New>(plugin_of({"plugin", "new", "you.word-goal"}).command);
    EXPECT_EQ(n.id, "you.word-goal");
    EXPECT_FALSE(n.folder);
    auto pack = std::get<PluginCommand::Pack>(plugin_of({"plugin", "pack"}).command);
    EXPECT_FALSE(pack.folder);
    EXPECT_EQ(pack.out, std::filesystem::path("."));
    EXPECT_FALSE(pack.unsigned_);
    for (const auto& words : {std::vector<std::string>{"plugin", "pack", "--unsigned", "dir"}, {"plugin", "pack", "dir", "--unsigned"}}) {
        auto p = std::get<PluginCommand::Pack>(plugin_of(words).command);
        EXPECT_EQ(p.folder, std::filesystem::path("dir"));
        EXPECT_TRUE(p.unsigned_);
    }
    EXPECT_EQ(std::get<PluginCommand::Pack>(plugin_of({"plugin", "pack", "--out=o"}).command).out, std::filesystem::path("o"));
    auto keygen = std::get<PluginCommand::Keygen>(plugin_of({"plugin", "keygen"}).command);
    EXPECT_FALSE(keygen.rotate || keygen.force);
    auto remove = std::get<PluginCommand::Signers>(plugin_of({"plugin", "signers", "remove", "abcd"}).command);
    auto r = std::get<SignersCommand::Remove>(remove.signers.command);
    EXPECT_EQ(r.key, "abcd");
    EXPECT_FALSE(r.folder);
    EXPECT_EQ(std::get<PluginCommand::Install>(plugin_of({"plugin", "install", "x.zip"}).command).file,
              std::filesystem::path("x.zip"));
    EXPECT_TRUE(std::get<PluginCommand::Uninstall>(plugin_of({"plugin", "uninstall", "a.b", "--keep-data"}).command).keep_data);
    // Ids and keys in the wrong form still parse: the runner judges them.
    EXPECT_EQ(std::get<PluginCommand::Uninstall>(plugin_of({"plugin", "uninstall", "nodot"}).command).id, "nodot");
}

TEST(CliGrammar, ConversionsGuardAgainstADisagreeingDeclaration) {
    cli::Matches empty;
    auto missing = std::get<ConversionError>(signers_from_matches(empty));
    EXPECT_EQ(missing.kind, ErrorKind::MissingSubcommand);
    EXPECT_EQ(missing.message, "a subcommand is required but one was not provided");
    cli::Matches unknown;
    unknown.subcommand_name = "teleport";
    unknown.subcommand = std::make_shared<cli::Matches>();
    auto invalid = std::get<ConversionError>(signers_from_matches(unknown));
    EXPECT_EQ(invalid.kind, ErrorKind::InvalidSubcommand);
    EXPECT_EQ(invalid.message, "the subcommand 'teleport' wasn't recognized");
    cli::Matches add;
    add.subcommand_name = "add";
    add.subcommand = std::make_shared<cli::Matches>();
    auto no_key = std::get<ConversionError>(signers_from_matches(add));
    EXPECT_EQ(no_key.kind, ErrorKind::MissingRequiredArgument);
    EXPECT_EQ(no_key.message, "the following required argument was not provided: key");
    cli::Matches icon;
    icon.subcommand_name = "icon";
    icon.subcommand = std::make_shared<cli::Matches>();
    auto no_dir = std::get<ConversionError>(cli_from_matches(icon));
    EXPECT_EQ(no_dir.message, "the following required argument was not provided: dir");
}

TEST(CliGrammar, OldPreviewNames) {
    EXPECT_EQ(parse_old_preview_name("settings:plugins"), (PreviewScene{SceneKind::Settings, "plugins"}));
    EXPECT_EQ(parse_old_preview_name("hello"), PreviewScene{});
    PreviewScene vaults = *parse_old_preview_name("connect-vaults");
    EXPECT_EQ(vaults.kind, SceneKind::Connect);
    EXPECT_TRUE(vaults.vaults);
    EXPECT_EQ(parse_old_preview_name("welcome:2")->slide, 2u);
    for (const char* none : {"nothing", "", "palette:x", "view", "panels:notes", "welcome:two", "Palette"}) {
        EXPECT_FALSE(parse_old_preview_name(none)) << none;
    }
}

TEST(CliGrammar, HandedOverVault) {
    EXPECT_EQ(handed_over_vault({"--dev", "notes"}), std::filesystem::path("notes"));
    EXPECT_EQ(handed_over_vault({}), std::nullopt);
    for (const auto& words : {std::vector<std::string>{"preview", "settings"}, {"--record", "out"}, {"--preview", "tabs"},
                              {"--nonsense", "notes"}, {"--help"}, {"plugin", "check"}}) {
        EXPECT_FALSE(handed_over_vault(words)) << words[0];
    }
}

TEST(CliGrammar, SceneDebugTextsNameTheirValues) {
    PreviewScene history{SceneKind::History};
    history.compare = true;
    EXPECT_EQ(scene_debug_text(history), "History { compare: true, now: false }");
    PreviewScene plugin{SceneKind::Plugin};
    plugin.plugin = "a.b";
    plugin.name = "board";
    EXPECT_EQ(scene_debug_text(plugin), "Plugin { plugin: \"a.b\", name: \"board\" }");
    EXPECT_EQ(scene_debug_text(PreviewScene{SceneKind::Settings, "fonts"}), "Settings(Some(\"fonts\"))");
    EXPECT_EQ(scene_debug_text(PreviewScene{}), "Empty");
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST(CliGrammar, DeveloperModeFromTheEnvironment) {
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}, {"00", true}, {"false", true}};
    for (const Case& c : cases) {
        if (c.value) ::setenv("TAVRIK_DEV", c.value, 1);
        else ::unsetenv("TAVRIK_DEV");
        EXPECT_EQ(dev_from_environment(), c.on) << (c.value ? c.value : "unset");
    }
    ::unsetenv("TAVRIK_DEV");
}

}  // namespace
}  // namespace tavrik
