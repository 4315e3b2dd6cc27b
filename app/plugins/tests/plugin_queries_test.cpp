// The plugin bridge's questions over installed plugins, menu items and stamps.

#include <gtest/gtest.h>

#include "app/process/area_state/dialog_hosts.h"
#include "app/plugins/host_requests.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/tests/app_fixture.h"

namespace tavrik {
namespace {

InstalledPlugin loaded(std::string id, std::vector<std::string> heard = {}) {
    PluginManifest m;
    m.id = std::move(id);
    m.heard = std::move(heard);
    InstalledPlugin p;
    p.path = "/plugins/" + m.id;
    p.loaded = std::move(m);
    return p;
}

InstalledPlugin failed(std::string folder) {
    InstalledPlugin p;
    p.path = "/plugins/" + folder;
    p.loaded = std::vector<std::string>{"no manifest"};
    return p;
}

TEST(PluginRoutines, OnlyManifestsThatPassedTheirCheckRemainInOrder) {
    EXPECT_TRUE(plugin_manifests_of({failed("a"), failed("b")}).empty());
    std::vector<PluginManifest> got = plugin_manifests_of({loaded("x.one"), failed("a"), loaded("x.two")});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, "x.one");
    EXPECT_EQ(got[1].id, "x.two");
}

TEST(PluginRoutines, ASharesHearersListTheSenderAndHoldThePermission) {
    using Ids = std::vector<std::string>;
    const std::vector<InstalledPlugin> plugins = {
        loaded("ann.listener", {"bob.sharer"}), loaded("cat.other"), failed("broken"),
        loaded("bob.sharer", {"bob.sharer"}), loaded("dee.deaf", {"bob.sharer"}),
        // A second copy of an id: the first in the list decides.
        loaded("cat.other", {"bob.sharer"}), loaded("eve.case", {"Bob.Sharer"})};
    auto holds = [](std::string_view id) { return id != "dee.deaf"; };
    const struct {
        std::string sender;
        Ids running;
        Ids heard;
    } cases[] = {
        {"bob.sharer", {"ann.listener", "bob.sharer", "cat.other", "dee.deaf", "eve.case"}, {"ann.listener"}},
        // The sender never hears itself, though its manifest lists it.
        {"bob.sharer", {"bob.sharer"}, {}},
        // Only running plugins hear; ids are matched exactly.
        {"bob.sharer", {"cat.other", "nobody"}, {}},
        {"Bob.Sharer", {"ann.listener", "eve.case"}, {"eve.case"}},
        {"bob.sharer", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(plugins_hearing(c.sender, c.running, plugins, holds), c.heard) << c.sender;
}

TEST(PluginRoutines, MenuItemsApplyByPluginZoneAndTarget) {
    const PluginMenuTarget item{"ann.tools", "tab", "note"};
    EXPECT_TRUE(menu_item_applies(item, "ann.tools", "tab", std::nullopt, false));
    EXPECT_FALSE(menu_item_applies(item, "ann.tools", "tab", std::vector<std::string>{}, false));
    EXPECT_TRUE(menu_item_applies(item, "ann.tools", "tab", std::vector<std::string>{"file", "note"}, false));
    EXPECT_FALSE(menu_item_applies(item, "ann.tools", "board", std::nullopt, false));
    EXPECT_FALSE(menu_item_applies(item, "other", "tab", std::nullopt, false));
    EXPECT_FALSE(menu_item_applies(item, "ann.tools", "tab", std::nullopt, true));
}

TEST(PluginRoutines, ThePumpWatchesLinkedAndRunningPlugins) {
    InstalledPlugin idle = loaded("idle.one");
    EXPECT_FALSE(pump_watches(idle, {}));
    EXPECT_TRUE(pump_watches(idle, {"idle.one"}));
    idle.link_target = "/home/dev/idle";
    EXPECT_TRUE(pump_watches(idle, {}));
}

TEST(PluginRoutines, StampsCarryTheirPlugin) {
    std::vector<PluginStamp> stamps = {{DrawingLibraryItem{"old", {}}, "Zero"}};
    stamps_of_plugin({}, "One", stamps);
    EXPECT_EQ(stamps.size(), 1u);
    stamps_of_plugin({DrawingLibraryItem{"arrow", {}}, DrawingLibraryItem{"box", {}}}, "One", stamps);
    std::vector<std::pair<std::string, std::string>> seen;
    for (const PluginStamp& s : stamps) seen.emplace_back(s.item.name, s.plugin);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"old", "Zero"}, {"arrow", "One"}, {"box", "One"}}));
}

// Once "bob.sharer" may read notes, "ann.listener", which hears it, has to be reviewed again;
// a hearer that isn't running, doesn't list bob, or already heard that much goes on.
TEST(PluginRoutines, HearersOfAPluginThatCanDoMoreAreHeldBack) {
    PluginManifest ann;
    ann.id = "ann.listener";
    ann.main = "main.lua";
    ann.heard = {"bob.sharer"};
    Grants grants;
    grants.plugins["ann.listener"].enabled = true;
    grants.plugins["bob.sharer"].permissions = {"notes.read"};
    EXPECT_TRUE(held_back_hearer(ann, "bob.sharer", true, grants));
    EXPECT_FALSE(held_back_hearer(ann, "bob.sharer", false, grants));
    EXPECT_FALSE(held_back_hearer(ann, "cat.other", true, grants));
    grants.plugins["ann.listener"].heard["bob.sharer"] = {"notes.read"};
    EXPECT_FALSE(held_back_hearer(ann, "bob.sharer", true, grants));
}

TEST(PluginRoutines, TargetFieldsAreAddedInOrderAndReplaceOldOnes) {
    PlainData target(ValueMap{{"path", PlainData("Boards/plan.canvas")}, {"x", PlainData(1)}});
    extend_target_fields(target, {{"x", PlainData(12)}, {"y", PlainData(-3)}, {"x", PlainData(13)}});
    const ValueMap& map = *target.as_map();
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at("path"), PlainData("Boards/plan.canvas"));
    EXPECT_EQ(map.at("x"), PlainData(13));
    EXPECT_EQ(map.at("y"), PlainData(-3));
    PlainData empty;
    extend_target_fields(empty, {});
    ASSERT_TRUE(empty.as_map());
    EXPECT_TRUE(empty.as_map()->empty());
}

TEST(PluginRoutines, DialogsAreCountedPerPluginOverTheWholeQueue) {
    std::deque<PluginDialog> queue;
    for (const char* id : {"a.one", "b.two", "a.one"}) queue.push_back(PluginDialog{.plugin = id});
    // Wrap the ring: entries taken from the front and added at the back still count.
    queue.pop_front();
    queue.push_back(PluginDialog{.plugin = "a.one"});
    queue.push_front(PluginDialog{.plugin = "a.one"});
    EXPECT_EQ(plugin_dialog_count(queue, "a.one"), 3u);
    EXPECT_EQ(plugin_dialog_count(queue, "b.two"), 1u);
    EXPECT_EQ(plugin_dialog_count(queue, "A.ONE"), 0u);
    EXPECT_FALSE(plugin_dialog_count(queue, "a.one") < kPluginDialogsWaiting);
    EXPECT_TRUE(plugin_dialog_count(queue, "b.two") < kPluginDialogsWaiting);
}

// Installs the plugin with its permissions granted.
void install(App& app, std::string_view id, std::initializer_list<Permission> permissions) {
    PluginManifest manifest;
    manifest.id = std::string(id);
    manifest.main = "main.rn";
    for (Permission p : permissions) manifest.permissions.insert(p);
    PluginTable& table = plugin_table(app);
    table.installed_plugins.push_back(InstalledPlugin{.path = "/plugins/" + std::string(id), .loaded = manifest});
    grant_plugin(table.grants, manifest);
}

TEST_F(AppFixture, StoppingAPluginThatIsNotRunningDoesNothing) {
    build();
    install(*app, "a.one", {Permission::Ui});
    EXPECT_TRUE(stop_plugin(*app, "a.one")) << "stopping a plugin that isn't running does nothing";
    EXPECT_TRUE(app->plugin_dialogs.empty());
}

}  // namespace
}  // namespace tavrik
