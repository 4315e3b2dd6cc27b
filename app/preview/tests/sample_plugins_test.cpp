#include "app/preview/sample_plugins.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/logging/log.h"
#include "app/registry/ui_registry.h"

namespace tavrik {
namespace {

TEST(SamplePlugins, TwoInstalledPluginsFromTheirManifests) {
    const std::vector<InstalledPlugin> plugins = sample_plugins();
    ASSERT_EQ(plugins.size(), 2u);
    const PluginManifest& sync = std::get<PluginManifest>(plugins[0].loaded);
    EXPECT_EQ(sync.id, "wenmo.sync");
    EXPECT_EQ(sync.name, "Sync");
    EXPECT_EQ(sync.description, "Keeps your notes in step with a folder on your own server.");
    EXPECT_EQ(sync.sites.size(), 4u);
    ASSERT_TRUE(plugins[0].installed_signer);
    EXPECT_EQ(plugins[0].installed_signer->size(), 16u);
    EXPECT_EQ(plugins[0].path, "plugins/wenmo.sync");
    const PluginManifest& tasks = std::get<PluginManifest>(plugins[1].loaded);
    EXPECT_EQ(tasks.id, "wenmo.tasks");
    EXPECT_FALSE(plugins[1].installed_signer);
    EXPECT_EQ(plugins[1].link_target, std::optional<std::filesystem::path>("/home/wenmo/code/tasks"));
    EXPECT_EQ(sample_sync_manifest().id, "wenmo.sync");
}

TEST(SamplePlugins, ThreeCommandsInTheDemoGroupReplacingEarlierOnes) {
    UiRegistry registry;
    register_sample_commands(registry);
    register_sample_commands(registry);
    std::vector<ExtraCommand> demo;
    for (const ExtraCommand& c : registry.commands) {
        if (c.plugin == std::optional<std::string>("demo")) demo.push_back(c);
    }
    ASSERT_EQ(demo.size(), 3u);
    EXPECT_EQ(demo[0].id, "plugin.demo.goal");
    EXPECT_EQ(demo[0].chord, (KeyChord{Modifiers{.alt = true, .command = true}, Key::G}));
    EXPECT_EQ(demo[1].title, "Sync now");
    EXPECT_EQ(demo[1].chord, (KeyChord{Modifiers{.shift = true, .command = true}, Key::I}));
    EXPECT_EQ(demo[2].title, "Sign the note");
    EXPECT_FALSE(demo[2].chord);
    EXPECT_EQ(demo[2].snippet, std::optional<std::string>("signed {date}"));
    EXPECT_FALSE(demo[2].block);
    for (const ExtraCommand& c : demo) EXPECT_EQ(c.group, "Demo");
}

TEST(SamplePlugins, AtWarnOnlyTheFourWarningsAndErrorsAreLogged) {
    capture_log_for_tests(true);
    (void)take_captured_log();
    set_log_level(LogLevel::Warn);
    log_sample_lines();
    const std::string warn = take_captured_log();
    set_log_level(LogLevel::Info);
    log_sample_lines();
    const std::string info = take_captured_log();
    capture_log_for_tests(false);
    auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    EXPECT_EQ(lines(warn), 4) << warn;
    EXPECT_EQ(lines(info), 9) << info;
    EXPECT_NE(warn.find("longer than 30 seconds"), std::string::npos);
    EXPECT_NE(warn.find("the disk is full"), std::string::npos);
    EXPECT_NE(warn.find("couldn't reach the server"), std::string::npos);
    EXPECT_EQ(warn.find("Opened vault Notes"), std::string::npos);
}

}  // namespace
}  // namespace tavrik
