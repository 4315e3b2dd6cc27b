// What a preview scene puts in place beyond its files: the demo's panels and the sample
// dashboard's view.
#include "app/preview/fill_demo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/record/app.h"
#include "ui/paint/icon_names.h"
#include "app/registry/ui_registry.h"
#include "app/status/status_sources.h"
#include "ui/chrome/side_panel.h"

namespace tavrik {
namespace {

PreviewScene scene(SceneKind kind, std::optional<std::string> text = std::nullopt) {
    PreviewScene s;
    s.kind = kind;
    s.text = std::move(text);
    return s;
}

TEST(FillDemo, PanelsOfferTheDemoPanelsAndShowTheOneAskedFor) {
    struct Case { std::optional<std::string> which; const char* shown; };
    for (const Case& c : {Case{std::nullopt, "demo.info"}, Case{"goals", "demo.goals"}, Case{"tasks", "demo.tasks"},
                          Case{"menu", "demo.info"}}) {
        App app;
        fill_demo(app, scene(SceneKind::Panels, c.which), {}, 0.0);
        EXPECT_EQ(app.side_panel, c.shown);
        std::vector<std::string> ids;
        for (const PanelKind& k : app.dialog_hosts.plugins->registered_panels()) ids.push_back(k.id);
        EXPECT_EQ(ids, (std::vector<std::string>{"demo.info", "demo.goals", "demo.tasks"}));
        for (const std::string& id : ids) EXPECT_TRUE(has_command(app.registry, "panel.toggle." + id)) << id;
        // The status bar gets the demo's goal source and its "Synced" item.
        StatusContext context{"Roadmap.md", "one two three", 1, 1, 3};
        std::vector<std::string> labels;
        for (const BarStatusItem& item : status_items_for(app.status_items, context)) labels.push_back(item.text);
        EXPECT_EQ(labels.size(), 2u);
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Synced"), labels.end());
    }
}

TEST(FillDemo, DashboardOpensTheSampleDashboardInATab) {
    App app;
    fill_demo(app, scene(SceneKind::Dashboard), {}, 0.0);
    ASSERT_EQ(app.plugin_view_tabs.size(), 1u);
    EXPECT_EQ(app.plugin_view_tabs[0].view_id, "tavrik.sample.dashboard");
    EXPECT_TRUE(has_command(app.registry, "view.open.tavrik.sample.dashboard"));
    const std::optional<Icon> chart = icon_from_name("demo.chart");
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->is_named());
}

TEST(FillDemo, NoSceneDoesNothing) {
    App app;
    fill_demo(app, std::nullopt, {}, 0.0);
    EXPECT_TRUE(app.plugin_view_tabs.empty());
    EXPECT_TRUE(app.dialog_hosts.plugins->registered_panels().empty());
    EXPECT_FALSE(app.side_panel);
    EXPECT_TRUE(app.status_items.providers.empty() && app.status_items.plugin_items.empty());
}

}  // namespace
}  // namespace tavrik
