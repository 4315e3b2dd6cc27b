#include "app/launch/preview/sample_plugins.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/process/logging/log.h"
#include "app/process/ui_registry.h"
#include "app/process/status/status_sources.h"
#include "plugin/net/session_registry.h"
#include "ui/kit/paint/icon_names.h"
#include "app/tests/log_capture.h"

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

TEST(SamplePlugins, StatusBarShowsTheGoalForANoteWithWordsAndSyncedAlways) {
    StatusItems store;
    add_sample_status_item(store);
    struct Case {
        std::size_t words;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, {"Synced"}},
        {1, {"Synced", "1 / 500 words"}},
        {312, {"Synced", "312 / 500 words"}},
        {1200, {"Synced", "1200 / 500 words"}},
    };
    for (const Case& c : cases) {
        StatusContext context;
        context.words = c.words;
        const std::vector<BarStatusItem> items = status_items_for(store, context);
        std::vector<std::string> texts;
        for (const BarStatusItem& item : items) texts.push_back(item.text);
        EXPECT_EQ(texts, c.texts) << c.words << " words";
        if (items.size() == 2) {
            EXPECT_EQ(items[1].id, "goal");
            EXPECT_EQ(items[1].color, std::optional<std::string>("accent"));
            EXPECT_EQ(items[1].icon, builtin_icon("bulb"));
            EXPECT_EQ(items[1].hint, std::optional<std::string>("Words toward today's goal"));
        }
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].id, "sync");
        EXPECT_EQ(items[0].color, std::optional<std::string>("success"));
        EXPECT_EQ(items[0].icon, builtin_icon("check"));
        EXPECT_EQ(items[0].hint, std::optional<std::string>("Up to date on your other devices"));
    }
}

TEST(SamplePlugins, SyncedReplacesAnEarlierDemoItemWithItsKey) {
    StatusItems store;
    upsert_status_item(store, "demo", plain_status_item("sync", "Syncing…"));
    upsert_status_item(store, "other", plain_status_item("sync", "Theirs"));
    add_sample_status_item(store);
    std::vector<std::string> texts;
    for (const BarStatusItem& item : status_items_for(store, StatusContext{})) texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Synced", "Theirs"}));
}

TEST(StatusSources, BarItemsCarryEveryFieldInOrderAndSide) {
    StatusItems store;
    add_status_source(store, "p", [](const StatusContext& c) -> std::optional<StatusItem> {
        StatusItem item = plain_status_item("p/caret", std::to_string(c.line) + ":" + std::to_string(c.column));
        item.order = -1;
        item.side = StatusSide::Left;
        item.command = "p.jump";
        item.icon_color = "#ff0000";
        return item;
    });
    StatusItem plain = plain_status_item("p/plain", "plain");
    plain.order = 3;
    upsert_status_item(store, "p", plain);
    StatusContext context;
    context.line = 4;
    context.column = 9;
    const std::vector<BarStatusItem> items = status_items_for(store, context);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "4:9");
    EXPECT_FALSE(items[0].right);
    EXPECT_EQ(items[0].command, std::optional<std::string>("p.jump"));
    EXPECT_EQ(items[0].icon_color, std::optional<std::string>("#ff0000"));
    EXPECT_EQ(items[0].order, -1);
    EXPECT_EQ(items[1].text, "plain");
    EXPECT_TRUE(items[1].right);
    EXPECT_FALSE(items[1].hint);  // an empty hint shows no hover text
    EXPECT_FALSE(items[1].card);
}

TEST(SamplePlugins, SiteUsesGiveTheApiHostThreeUsesAndTheFileHostOneFailed) {
    SiteRegistry registry;
    record_sample_site_uses(registry, 100000);
    EXPECT_EQ(registry.site_use("wenmo.sync", kSampleApiHost), (SiteUse{3, 100000 - 240, false}));
    EXPECT_EQ(registry.site_use("wenmo.sync", kSampleFileHost), (SiteUse{1, 100000 - 20, true}));
    EXPECT_FALSE(registry.site_use("wenmo.tasks", kSampleApiHost));
    // A clock before the earliest use doesn't wrap round.
    SiteRegistry early;
    record_sample_site_uses(early, 100);
    EXPECT_EQ(early.site_use("wenmo.sync", kSampleApiHost)->last, 0u);
}

}  // namespace
}  // namespace tavrik
