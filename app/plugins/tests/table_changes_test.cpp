// What a change of the plugin table hands on: the theme lists and theme files read the plugins
// the table holds, with their declared colours, and forget a plugin once it is removed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/table_changes.h"
#include "app/tests/app_fixture.h"
#include "ui/kit/theme/plugin_host.h"
#include "ui/kit/theme/theme_file.h"

namespace tavrik {
namespace {

constexpr std::string_view kLooksManifest =
    "id = \"test.looks\"\nname = \"Looks\"\nversion = \"1.0.0\"\nauthor = \"Tests\"\nlicense = \"MIT\"\n"
    "description = \"A plugin that brings a theme.\"\nmain = \"main.rn\"\n\n"
    "[contributes]\nthemes = [\"themes/ember.toml\"]\n\n"
    "[[colors]]\nname = \"glow\"\nlabel = \"Glow\"\ndark = \"#ff8800\"\nlight = \"#cc6600\"\n";

struct TableChanges : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        build();
        settle();
    }
    void TearDown() override {
        set_plugin_host(nullptr);
        AppFixture::TearDown();
    }
    std::filesystem::path folder() const { return *app->config_home / "plugins" / "test.looks"; }
    bool listed(std::string_view id) const {
        const std::vector<ThemeEntry> themes = list_themes(app->config_home);
        return std::any_of(themes.begin(), themes.end(), [&](const ThemeEntry& t) { return t.id == id; });
    }
};

TEST_F(TableChanges, APluginsThemeIsListedAndOpensUntilThePluginIsRemoved) {
    testing_app::write_file(folder() / "plugin.toml", std::string(kLooksManifest));
    testing_app::write_file(folder() / "main.rn", "pub fn load() {}\n");
    testing_app::write_file(folder() / "themes" / "ember.toml",
                            "name = \"Ember\"\nbase = \"dark\"\n[colors]\nbg = \"#401008\"\n");
    const std::uint64_t before = plugin_table(*app).generation;
    refresh_plugins(*app);
    EXPECT_GT(plugin_table(*app).generation, before);

    EXPECT_TRUE(listed("test.looks/ember"));
    const OpenedTheme ember = read_theme_file("test.looks/ember", app->config_home);
    EXPECT_FALSE(ember.problem) << *ember.problem;
    EXPECT_EQ(ember.theme.name, "Ember");
    EXPECT_EQ(ember.theme.bg, Color32::rgb(0x40, 0x10, 0x08));
    // Every theme carries the colours installed plugins declare, under the plugin's id.
    const OpenedTheme plain = read_theme_file("dark", app->config_home);
    ASSERT_EQ(plain.theme.declared.size(), 1u);
    EXPECT_EQ(plain.theme.declared[0].name, "test.looks/glow");
    EXPECT_EQ(plain.theme.declared[0].plugin_name, "Looks");

    std::filesystem::remove_all(folder());
    refresh_plugins(*app);
    EXPECT_FALSE(listed("test.looks/ember"));
    const OpenedTheme gone = read_theme_file("test.looks/ember", app->config_home);
    ASSERT_TRUE(gone.problem);
    EXPECT_NE(gone.problem->find("the plugin it comes with isn't installed"), std::string::npos) << *gone.problem;
    EXPECT_TRUE(read_theme_file("dark", app->config_home).theme.declared.empty());
}

TEST_F(TableChanges, APluginWhoseManifestDoesNotLoadBringsNoTheme) {
    testing_app::write_file(*app->config_home / "plugins" / "broken" / "plugin.toml", "id = 3\n");
    testing_app::write_file(*app->config_home / "plugins" / "broken" / "themes" / "ash.toml", "name = \"Ash\"\n");
    testing_app::write_file(folder() / "plugin.toml", std::string(kLooksManifest));
    testing_app::write_file(folder() / "main.rn", "pub fn load() {}\n");
    testing_app::write_file(folder() / "themes" / "ember.toml", "name = \"Ember\"\n");
    refresh_plugins(*app);
    const std::vector<ThemePlugin> plugins = theme_plugins(plugin_table(*app).installed_plugins);
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0].id, "test.looks");
    EXPECT_EQ(plugins[0].theme_files, (std::vector<std::string>{"themes/ember.toml"}));
    EXPECT_TRUE(listed("test.looks/ember"));
    EXPECT_FALSE(listed("broken/ash"));
}

}  // namespace
}  // namespace tavrik
