// The plugins' looks: math macros made into TeX definitions, syntax kinds and languages in
// their registries, drawing libraries read from inside the plugins' folders, and a second run
// with nothing changed leaving the macros, the registries and the spelling as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/frame/plugin_bridge/plugin_looks.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "core/markdown/rules.h"
#include "editor/code/language_registry.h"
#include "editor/drawing/drawing_ui.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "shared/private_temp_dir.h"

namespace tavrik {
namespace {

TEST(PluginLooks, MacrosBecomeDefinitionsWithTheMarkersTheirBodiesUse) {
    struct Case {
        std::string name, body;
        std::string line;  // empty: left out
    };
    const std::vector<Case> cases = {
        {" \\half ", "\\frac{#1}{2}", "\\def\\half#1{\\frac{#1}{2}}"},
        {"\\\\RR", " \\mathbb{R} ", "\\def\\RR{\\mathbb{R}}"},
        {"mix", "#3 and #2", "\\def\\mix#1#2#3{#3 and #2}"},
        {"x2", "y", ""},
        {"caf\xc3\xa9", "y", ""},
        {"\\\\", "y", ""},
        {"", "y", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(math_macro_text({{c.name, c.body}}), c.line) << c.name;
    EXPECT_EQ(math_macro_text({{"a", "1"}, {"bad1", "2"}, {"a", "3"}}), "\\def\\a{1}\n\\def\\a{3}");
}

SyntaxSpec syntax(std::string name, std::string open, std::string close, std::optional<std::string> color = {}) {
    SyntaxSpec spec;
    spec.name = std::move(name);
    spec.open = std::move(open);
    spec.close = std::move(close);
    spec.color = std::move(color);
    return spec;
}

LanguageSpec language(std::vector<std::string> names, std::optional<std::string> like = {}) {
    LanguageSpec spec;
    spec.names = std::move(names);
    spec.like = std::move(like);
    spec.keywords = {"debit"};
    return spec;
}

std::vector<std::string> rule_names(const SyntaxRuleRegistry& registry) {
    std::vector<std::string> out;
    for (const SyntaxEntry& e : registry.syntax_rules) out.push_back(*e.name);
    return out;
}

TEST(PluginLooks, SyntaxKindsAndLanguagesGoIntoTheirRegistriesUnderTheirPlugins) {
    PluginLooks first{"/p/p.first", {}};
    first.manifest.id = "p.first";
    first.manifest.name = "First";
    first.manifest.colors = {ColorSpec{"ink", "Ink", "#000000", "#ffffff", std::nullopt}};
    first.manifest.syntax = {syntax("shout", "!!", "!!", "ink"), syntax("quiet", "~~", "~~", "#00ff00"),
                             syntax("shout", "<<", ">>", "accent")};
    first.manifest.languages = {language({"Ledger", "ldg"}), language({"conf"}, "toml")};
    PluginLooks second{"/p/p.second", {}};
    second.manifest.id = "p.second";
    second.manifest.name = "Second";
    second.manifest.syntax = {syntax("ink", "::", "::", "ink")};  // "ink" is first's colour, not second's
    second.manifest.languages = {language({"ledger"}), language({"x"}, "nope"), language({"rust"}), language({})};

    SyntaxRuleRegistry rules;
    register_syntax_rule(rules, std::make_shared<PluginSyntaxRule>(syntax("builtin", "%%", "%%")));
    LanguageRegistry languages;
    const std::vector<std::string> messages = install_syntax_and_languages({first, second}, rules, &languages);

    EXPECT_EQ(rule_names(rules), (std::vector<std::string>{"builtin", "p.first/shout", "p.first/quiet", "p.second/ink"}));
    EXPECT_EQ(rules.syntax_rules[1].style->color, "accent") << "the later kind of one name takes the earlier's place";
    EXPECT_EQ(rules.syntax_rules[2].style->color, "#00ff00");
    EXPECT_EQ(rules.syntax_rules[3].style->color, "ink");
    EXPECT_EQ(messages, (std::vector<std::string>{"Second: \u201cledger\u201d is p.first's",
                                                  "Second: tavrik has no language called \u201cnope\u201d",
                                                  "Second: \u201crust\u201d is one of tavrik's own languages",
                                                  "Second: a language needs a name"}));
    EXPECT_TRUE(resolve_language(languages, "ldg"));
    EXPECT_TRUE(resolve_language(languages, "conf"));
    EXPECT_EQ(languages.names.at("ledger").owner, "p.first");

    // A colour of the plugin's own list is qualified with its id.
    first.manifest.syntax = {syntax("shout", "!!", "!!", "ink")};
    install_syntax_and_languages({first}, rules, &languages);
    EXPECT_EQ(rule_names(rules), (std::vector<std::string>{"builtin", "p.first/shout"}));
    EXPECT_EQ(rules.syntax_rules[1].style->color, "p.first/ink");

    // No active plugin leaves the built-in rules alone and no plugin language.
    install_syntax_and_languages({}, rules, &languages);
    EXPECT_EQ(rule_names(rules), std::vector<std::string>{"builtin"});
    EXPECT_TRUE(languages.names.empty());
    EXPECT_FALSE(resolve_language(languages, "ldg"));
}

// A folder holding a plugin's drawing libraries: good ones, ones out of reach, a big one.
struct StampFolders : testing::Test {
    std::filesystem::path root = private_temp_dir("plugin-stamps").value();
    std::filesystem::path folder = root / "p.stamps";
    void SetUp() override {
        std::filesystem::create_directories(folder / "libs");
        write(folder / "libs" / "shapes.excalidrawlib",
              R"({"libraryItems":[{"name":"box","elements":[{"type":"rectangle","id":"r1"}]},)"
              R"({"name":"ring","elements":[{"type":"ellipse","id":"e1"}]}]})");
        write(folder / "broken.excalidrawlib", "[]");
        write(root / "outside.excalidrawlib", R"({"libraryItems":[]})");
        std::filesystem::create_symlink(root / "outside.excalidrawlib", folder / "linked.excalidrawlib");
        const std::string item = R"({"libraryItems":[{"name":"big","elements":[{"type":"rectangle","id":"b"}]}]})";
        write(folder / "limit.excalidrawlib", item + std::string(kMaxStampLibraryBytes - item.size(), ' '));
        write(folder / "over.excalidrawlib", item + std::string(kMaxStampLibraryBytes - item.size() + 1, ' '));
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    static void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }
};

TEST_F(StampFolders, LibrariesAreReadFromInsideThePluginsFolderAndEachProblemIsTold) {
    PluginLooks plugin{folder, {}};
    plugin.manifest.id = "p.stamps";
    plugin.manifest.name = "Stamps";
    for (const char* file : {"libs/shapes.excalidrawlib", "../outside.excalidrawlib", "linked.excalidrawlib", "none.excalidrawlib",
                             "broken.excalidrawlib", "over.excalidrawlib", "limit.excalidrawlib"})
        plugin.manifest.stamps.push_back(StampSpec{file});
    PluginLooks gone{root / "gone", {}};
    gone.manifest.id = "p.gone";
    gone.manifest.stamps = {StampSpec{"a.excalidrawlib"}};  // its folder isn't there: skipped without a word

    const PluginStampsRead read = read_plugin_stamps({plugin, gone});
    std::vector<std::pair<std::string, std::string>> stamps;
    for (const PluginStamp& s : read.stamps) stamps.emplace_back(s.item.name, s.plugin);
    EXPECT_EQ(stamps, (std::vector<std::pair<std::string, std::string>>{{"box", "Stamps"}, {"ring", "Stamps"}, {"big", "Stamps"}}));
    EXPECT_EQ(read.problems, (std::vector<std::string>{
                                 "Stamps: stamps: ../outside.excalidrawlib isn't in its folder",
                                 "Stamps: stamps: linked.excalidrawlib isn't in its folder",
                                 "Stamps: stamps: there's no none.excalidrawlib",
                                 "Stamps: stamps: this isn't an Excalidraw library: it has no libraryItems",
                                 "Stamps: stamps: over.excalidrawlib is over 4 MB",
                             }));
}

TEST_F(StampFolders, TheDrawingEditorsStampsAreMadeAgainOnEveryRun) {
    App app;
    PluginManifest manifest;
    manifest.id = "p.stamps";
    manifest.name = "Stamps";
    manifest.stamps = {StampSpec{"libs/shapes.excalidrawlib"}};
    PluginTable& table = plugin_table(app);
    table.installed_plugins.push_back(InstalledPlugin{folder, manifest, {}, {}, {}});
    apply_plugin_looks(app);
    ASSERT_TRUE(table.looks.drawing_stamps);
    const std::shared_ptr<const std::vector<Stamp>> first = table.looks.drawing_stamps;
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ((*first)[0].name, "box");
    EXPECT_EQ((*first)[0].library_label, "Stamps");
    EXPECT_EQ((*first)[0].elements.size(), 1u);
    apply_plugin_looks(app);
    EXPECT_NE(table.looks.drawing_stamps, first) << "read again, a new list the drawing editor takes up";
    table.grants.plugins["p.stamps"].enabled = false;
    apply_plugin_looks(app);
    EXPECT_TRUE(table.looks.drawing_stamps->empty());
    EXPECT_TRUE(table.looks.plugin_stamps.empty());
}

TEST(PluginLooks, AppliedLooksFollowTheActivePluginsAndAnUnchangedRunRedoesNothing) {
    App app;
    PluginManifest manifest;
    manifest.id = "p.math";
    manifest.name = "Math";
    manifest.math.macros = {{"half", "\\frac{#1}{2}"}};
    manifest.spelling.words = {"tavrik"};
    manifest.syntax = {syntax("shout", "!!", "!!", "#ff00ff")};
    InstalledPlugin installed;
    installed.path = "/nowhere/p.math";
    installed.loaded = manifest;
    PluginTable& table = plugin_table(app);
    table.installed_plugins.push_back(installed);

    apply_plugin_looks(app);
    EXPECT_EQ(table.looks.math_macro_text, "\\def\\half#1{\\frac{#1}{2}}");
    SyntaxRuleRegistry& rules = table.looks.parse_options;
    EXPECT_EQ(rule_names(rules), std::vector<std::string>{"p.math/shout"});
    const std::uint64_t generation = rules.syntax_generation;
    ASSERT_EQ(table.looks.plugin_spelling.size(), 1u);
    EXPECT_EQ(table.looks.plugin_spelling[0].words, std::vector<std::string>{"tavrik"});
    const std::string fingerprint = table.looks.looks_fingerprint;
    EXPECT_FALSE(fingerprint.empty());

    // Nothing changed: the macro text is not rebuilt (a mark left in it stays).
    table.looks.math_macro_text += "%kept";
    apply_plugin_looks(app);
    EXPECT_EQ(table.looks.math_macro_text, "\\def\\half#1{\\frac{#1}{2}}%kept");
    EXPECT_EQ(table.looks.looks_fingerprint, fingerprint);
    EXPECT_EQ(rules.syntax_generation, generation) << "no syntax kind registered again";

    // Turned off: it brings nothing from the next run on.
    table.grants.plugins["p.math"].enabled = false;
    apply_plugin_looks(app);
    EXPECT_EQ(table.looks.math_macro_text, "");
    EXPECT_TRUE(table.looks.plugin_spelling.empty());
    EXPECT_TRUE(rules.syntax_rules.empty());
    EXPECT_GT(rules.syntax_generation, generation) << "the editors parse again without it";
    // On again: everything comes back.
    table.grants.plugins["p.math"].enabled = true;
    apply_plugin_looks(app);
    EXPECT_EQ(rule_names(rules), std::vector<std::string>{"p.math/shout"});
    EXPECT_EQ(table.looks.math_macro_text, "\\def\\half#1{\\frac{#1}{2}}");

    // Any change of a macro changes the fingerprint.
    std::vector<PluginLooks> looks = {{installed.path, manifest}};
    const std::string before = looks_fingerprint(looks);
    looks[0].manifest.math.macros["half"] = "\\frac{#1}{3}";
    EXPECT_NE(looks_fingerprint(looks), before);
}

TEST(PluginLooks, TurningAPluginOffOnItsPageTakesItsLooksAwayAtOnce) {
    testing_app::TempHomes homes;
    App app;
    app.config_home = homes.config / "tavrik";
    std::filesystem::create_directories(*app.config_home / "plugins");
    PluginManifest manifest;
    manifest.id = "p.looks";
    manifest.name = "Looks";
    manifest.syntax = {syntax("shout", "!!", "!!")};
    PluginTable& table = plugin_table(app);
    table.installed_plugins.push_back(InstalledPlugin{*app.config_home / "plugins" / "p.looks", manifest, {}, {}, {}});
    table.grants.plugins["p.looks"].enabled = true;
    apply_plugin_looks(app);
    ASSERT_EQ(rule_names(table.looks.parse_options), std::vector<std::string>{"p.looks/shout"});
    ASSERT_TRUE(set_plugin_turned_on(app, "p.looks", false));
    EXPECT_TRUE(table.looks.parse_options.syntax_rules.empty());
    ASSERT_TRUE(set_plugin_turned_on(app, "p.looks", true));
    EXPECT_EQ(rule_names(table.looks.parse_options), std::vector<std::string>{"p.looks/shout"});
}

}  // namespace
}  // namespace tavrik
