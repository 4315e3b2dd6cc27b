// The side panels plugins add: the application's own ids refused, a panel registered again kept
// in its place with its badge, the badge's rule, and removal that spares the own panels.
#include "ui/shell/chrome/plugin_panel.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(PluginPanels, RegisterAndBadge) {
    std::vector<PanelKind> panels;
    auto panel = [](std::string id, std::string label, Icon icon, std::string plugin) {
        return PanelKind{std::move(id), std::move(label), icon, "", std::move(plugin), std::nullopt};
    };
    for (const char* id : {"properties", "outline", "history", "links"})
        EXPECT_FALSE(register_panel(panels, panel(id, "Mine", Icon{}, "p")));
    EXPECT_TRUE(panels.empty());

    ASSERT_TRUE(register_panel(panels, panel("p/stats", "Stats", Icon{3, 0}, "p")));
    ASSERT_TRUE(register_panel(panels, panel("q/map", "Map", Icon{}, "q")));
    EXPECT_EQ(panels[0].command, "panel.toggle.p/stats");
    EXPECT_FALSE(panels[0].badge);

    ASSERT_TRUE(set_panel_badge(panels, "p/stats", true, 5));
    EXPECT_EQ(panels[0].badge, 5u);
    // Registered again (a reloaded script): in its place, with its badge.
    ASSERT_TRUE(register_panel(panels, panel("p/stats", "Statistics", Icon{4, 0}, "p")));
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].label, "Statistics");
    EXPECT_EQ(panels[0].badge, 5u);
    EXPECT_EQ(panels[1].plugin, std::optional<std::string>("q"));

    struct Case {
        bool shown;
        std::uint64_t count;
        std::optional<std::uint64_t> want;
    };
    for (const Case& c : {Case{true, 0, std::nullopt}, Case{false, 5, std::nullopt}, Case{true, 5, 5u}}) {
        ASSERT_TRUE(set_panel_badge(panels, "q/map", c.shown, c.count));
        EXPECT_EQ(panels[1].badge, c.want) << c.shown << ' ' << c.count;
    }
    EXPECT_FALSE(set_panel_badge(panels, "none", true, 1));
}

TEST(PluginPanels, RemoveKeepsTheOwnPanels) {
    // A list as the side area assembles it: an own panel beside plugins' ones.
    std::vector<PanelKind> panels{{"links", "Links", Icon{}, "", std::nullopt, std::nullopt},
                                  {"p/stats", "Stats", Icon{}, "", "p", std::nullopt},
                                  {"q/map", "Map", Icon{}, "", "q", std::nullopt}};
    remove_side_panel(panels, "links");
    remove_side_panel(panels, "p/stats");
    remove_side_panel(panels, "p/none");
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].id, "links");
    EXPECT_EQ(panels[1].id, "q/map");
}

}  // namespace
}  // namespace tavrik
