#include "app/process/command_line/package_plugin_tools.h"

#include <gtest/gtest.h>

#include "plugin/package/tests/package_test_util.h"

using namespace tavrik;
using namespace tavrik::testing_package;

TEST(PackagePluginTools, PackCheckInstallAndRemoveAFolder) {
    const PluginTools& tools = package_plugin_tools();
    ASSERT_TRUE(tools.available());
    Folder home;
    home.write("src/plugin.toml", kManifest);
    home.write("src/main.rn", "pub fn main() {}\n");

    auto script = tools.compile_script(home.root / "src", std::get<LoadedPlugin>(tools.load_installed_plugin(home.root / "src")));
    EXPECT_TRUE(script.compiled) << (script.diagnostics.empty() ? "" : script.diagnostics.front());

    SigningKey key = key_of(3);
    auto packed = tools.pack_plugin(home.root / "src", &key);
    ASSERT_TRUE(std::holds_alternative<PackedPlugin>(packed));
    auto checked = tools.check_package(std::get<PackedPlugin>(packed).bytes);
    ASSERT_TRUE(std::holds_alternative<PackageReview>(checked));
    const PackageReview& review = std::get<PackageReview>(checked);
    EXPECT_EQ(review.plugin.id, "ada.words");
    EXPECT_EQ(review.author_key, key.public_hex());

    auto trust = tools.check_update_trust(review, std::nullopt);
    ASSERT_TRUE(trust);
    EXPECT_EQ(std::get<Trust>(*trust).keys, std::vector<std::string>{key.public_hex()});
    // A pin in the older one-key form is read as the same trust.
    EXPECT_FALSE(tools.check_update_trust(review, Pinned{OneKey{key_of(4).public_hex()}}));

    ASSERT_TRUE(tools.install_package(review, home.root));
    auto installed = tools.read_installed_manifest(home.root, "ada.words");
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->version, "1.2.0");
    ASSERT_EQ(tools.list_plugin_folders(home.root).size(), 1u);
    EXPECT_TRUE(tools.delete_installed_plugin(home.root, "ada.words", false));
    EXPECT_FALSE(tools.read_installed_manifest(home.root, "ada.words"));
}

TEST(PackagePluginTools, CheckCompilesAScriptAgainstTheApiItsPermissionsOpen) {
    const PluginTools& tools = package_plugin_tools();
    Folder home;
    home.write("src/plugin.toml", kManifest);
    auto check = [&](const std::string& script) {
        home.write("src/main.rn", script);
        return tools.compile_script(home.root / "src",
                                    std::get<LoadedPlugin>(tools.load_installed_plugin(home.root / "src")));
    };
    auto uses_log = check("use tavrik::log;\nuse tavrik::time;\npub fn ready() { log::info(`${time::now()}`); }\n");
    EXPECT_TRUE(uses_log.compiled) << (uses_log.diagnostics.empty() ? "" : uses_log.diagnostics.front());
    // Without notes.read the module isn't there: the call fails when the script is checked.
    auto reads_notes = check("pub fn ready() { tavrik::notes::read(\"a.md\"); }\n");
    EXPECT_FALSE(reads_notes.compiled);
    ASSERT_FALSE(reads_notes.diagnostics.empty());
    EXPECT_NE(reads_notes.diagnostics.front().find("notes::read"), std::string::npos) << reads_notes.diagnostics.front();
}
