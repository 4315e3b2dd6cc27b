// The plugins' looks: math macros made into TeX definitions, and a second run with nothing
// changed leaving the macros and the spelling as they were.

#include <gtest/gtest.h>

#include "app/frame/plugin_bridge/plugin_looks.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"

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

TEST(PluginLooks, AppliedLooksFollowTheActivePluginsAndAnUnchangedRunRedoesNothing) {
    App app;
    PluginManifest manifest;
    manifest.id = "p.math";
    manifest.name = "Math";
    manifest.math.macros = {{"half", "\\frac{#1}{2}"}};
    manifest.spelling.words = {"tavrik"};
    InstalledPlugin installed;
    installed.path = "/nowhere/p.math";
    installed.loaded = manifest;
    PluginTable& table = plugin_table(app);
    table.installed_plugins.push_back(installed);

    apply_plugin_looks(app);
    EXPECT_EQ(table.looks.math_macro_text, "\\def\\half#1{\\frac{#1}{2}}");
    ASSERT_EQ(table.looks.plugin_spelling.size(), 1u);
    EXPECT_EQ(table.looks.plugin_spelling[0].words, std::vector<std::string>{"tavrik"});
    const std::string fingerprint = table.looks.looks_fingerprint;
    EXPECT_FALSE(fingerprint.empty());

    // Nothing changed: the macro text is not rebuilt (a mark left in it stays).
    table.looks.math_macro_text += "%kept";
    apply_plugin_looks(app);
    EXPECT_EQ(table.looks.math_macro_text, "\\def\\half#1{\\frac{#1}{2}}%kept");
    EXPECT_EQ(table.looks.looks_fingerprint, fingerprint);

    // Turned off: it brings nothing from the next run on.
    table.grants.plugins["p.math"].enabled = false;
    apply_plugin_looks(app);
    EXPECT_EQ(table.looks.math_macro_text, "");
    EXPECT_TRUE(table.looks.plugin_spelling.empty());

    // Any change of a macro changes the fingerprint.
    std::vector<PluginLooks> looks = {{installed.path, manifest}};
    const std::string before = looks_fingerprint(looks);
    looks[0].manifest.math.macros["half"] = "\\frac{#1}{3}";
    EXPECT_NE(looks_fingerprint(looks), before);
}

}  // namespace
}  // namespace tavrik
