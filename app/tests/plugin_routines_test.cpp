// The plugin bridge's questions over installed plugins, menu items and stamps.

#include <gtest/gtest.h>

#include "app/routines/plugin_routines.h"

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

TEST(PluginRoutines, HearingNeedsTheListingAndThePermission) {
    const std::vector<InstalledPlugin> plugins = {loaded("ann.listener", {"bob.sharer"}), loaded("cat.other"),
                                                  failed("broken")};
    auto holds = [](std::string_view) { return true; };
    auto lacks = [](std::string_view) { return false; };
    EXPECT_TRUE(hears_from(plugins, "bob.sharer", "ann.listener", holds));
    EXPECT_FALSE(hears_from(plugins, "bob.sharer", "ann.listener", lacks));
    EXPECT_FALSE(hears_from(plugins, "bob.sharer", "cat.other", holds));
    EXPECT_FALSE(hears_from(plugins, "Bob.Sharer", "ann.listener", holds));
    EXPECT_FALSE(hears_from(plugins, "bob.sharer", "nobody", holds));
}

TEST(PluginRoutines, MenuItemsApplyByPluginZoneAndTarget) {
    const PluginMenuItem item{"ann.tools", "tab", "note"};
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
    std::vector<StampEntry> stamps = {{"old", "p.zero", "x"}};
    stamps_of_plugin({}, "p.one", stamps);
    EXPECT_EQ(stamps.size(), 1u);
    stamps_of_plugin({{"arrow", "{}"}, {"box", "[]"}}, "p.one", stamps);
    EXPECT_EQ(stamps, (std::vector<StampEntry>{{"old", "p.zero", "x"}, {"arrow", "p.one", "{}"}, {"box", "p.one", "[]"}}));
}

}  // namespace
}  // namespace tavrik
