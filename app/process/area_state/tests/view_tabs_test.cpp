// View tabs open by kind id through the registered makers.
#include <gtest/gtest.h>

#include "app/commands/runner/note_commands.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

struct Graph final : PluginView {};

TEST(ViewTabs, EveryOpeningMakesATabAfterTheCurrentOne) {
    App app;
    register_view_kind(app.view_kinds, "tavrik.graph", "Graph",
                       [](std::string_view) { return std::unique_ptr<PluginView>(std::make_unique<Graph>()); });
    app.groups.groups[0].tabs = {1, 2};
    app.groups.groups[0].current = 1;
    app.next_tab_id = 3;
    open_plugin_view(app, "tavrik.graph", 0);
    open_plugin_view(app, "tavrik.graph", 0);
    ASSERT_EQ(app.plugin_view_tabs.size(), 2u);
    EXPECT_EQ(app.plugin_view_tabs[0].tab_id, 3u);
    EXPECT_EQ(app.plugin_view_tabs[1].tab_id, 4u);
    EXPECT_TRUE(app.plugin_view_tabs[1].view);
    EXPECT_EQ(app.groups.groups[0].tabs, (std::vector<TabId>{1, 3, 4, 2}));
    EXPECT_EQ(app.groups.groups[0].current, 4u);
}

TEST(ViewTabs, UnknownKindsAndViewsThatCantBeMadeSaySo) {
    App app;
    register_view_kind(app.view_kinds, "tavrik.graph", "Graph",
                       [](std::string_view) { return std::unique_ptr<PluginView>(std::make_unique<Graph>()); });
    open_plugin_view(app, "tavrik.Graph", 0);  // ids compare byte for byte
    EXPECT_EQ(app.status.text, "There's no view “tavrik.Graph”");
    register_view_kind(app.view_kinds, "empty", "Empty", [](std::string_view) { return std::unique_ptr<PluginView>(); });
    app.status.text.reset();
    open_plugin_view(app, "empty", 0);
    EXPECT_EQ(app.status.text, "There's no view “empty”");
    EXPECT_TRUE(app.plugin_view_tabs.empty());
}

TEST(ViewTabs, TheMakerGetsTheSavedState) {
    App app;
    std::string seen;
    register_view_kind(app.view_kinds, "tavrik.graph", "Graph", [&](std::string_view state) {
        seen = state;
        return std::unique_ptr<PluginView>(std::make_unique<Graph>());
    });
    const std::optional<TabId> tab = make_plugin_view_tab(app, "tavrik.graph", "{\"zoom\":2}");
    ASSERT_TRUE(tab);
    EXPECT_EQ(seen, "{\"zoom\":2}");
    ASSERT_EQ(app.plugin_view_tabs.size(), 1u);
    EXPECT_EQ(app.plugin_view_tabs[0].view_id, "tavrik.graph");
    EXPECT_EQ(app.plugin_view_tabs[0].tab_id, *tab);
}

}  // namespace
}  // namespace tavrik
