// The sidebar's plugin heading buttons and chosen openers: what each heading takes, and that they
// are built again only when something they are built from moved on.
#include "app/frame/stages/plugin_rows_stage.h"

#include <gtest/gtest.h>

#include "app/commands/item_lists/plugin_places.h"
#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "app/tests/plugin_manifest_fixture.h"

namespace tavrik {
namespace {

ZoneEntry button(std::string plugin, std::string key, std::string place) {
    return ZoneEntry{std::move(plugin), key, "Do " + key, std::move(place), std::nullopt, std::nullopt};
}

std::vector<std::string> shown(const SidebarPluginRows& rows) {
    std::vector<std::string> out;
    for (const PluginSectionAction& a : rows.section_actions) out.push_back(a.section_id + ":" + a.texts.plugin + ":" + a.texts.action);
    return out;
}

TEST(SidebarPluginRows, EachHeadingTakesItsButtonsInOrder) {
    App app;
    app.plugins = std::make_shared<PluginTable>();
    ASSERT_TRUE(insert_sidebar_section(app, "ann.tasks/todo", "To do"));
    add_zone_entry(app, button("ann.tasks", "mine", "header/own/todo"));
    add_zone_entry(app, button("bob.x", "n", "header/notes"));
    add_zone_entry(app, button("bob.x", "theirs", "header/own/todo"));       // bob has no section "todo"
    add_zone_entry(app, button("bob.x", "sneak", "header/ann.tasks/todo"));  // not ann's own button
    add_zone_entry(app, button("ann.tasks", "t", "header/tags"));
    add_zone_entry(app, button("ann.tasks", "menu", "heading/notes"));      // a menu entry, no button
    SidebarPluginRows rows;
    refresh_sidebar_plugin_rows(app, rows);
    EXPECT_EQ(shown(rows), (std::vector<std::string>{"notes:bob.x:n", "tags:ann.tasks:t", "ann.tasks/todo:ann.tasks:mine"}));
}

TEST(SidebarPluginRows, BuiltAgainOnlyWhenWhatTheyAreBuiltFromMovesOn) {
    App app;
    app.plugins = std::make_shared<PluginTable>();
    PluginTable& table = *app.plugins;
    SidebarPluginRows rows;
    refresh_sidebar_plugin_rows(app, rows);
    refresh_sidebar_plugin_rows(app, rows);
    EXPECT_EQ(rows.builds, 1u) << "nothing moved on";

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a place's entry", [&] { add_zone_entry(app, button("ann.tasks", "n", "header/notes")); }},
        {"a section", [&] { insert_sidebar_section(app, "ann.tasks/todo", "To do"); }},
        {"a running script", [&] { table.running_scripts.emplace("ann.tasks", RunningScript{}); }},
        {"the plugin table", [&] { ++table.generation; }},
        {"the open vault", [&] { app.vault_path = "/v"; }},
        {"an opener setting", [&] { app.settings.open_with["code"] = "app"; }},
    };
    for (const auto& [what, change] : changes) {
        const std::uint64_t before = rows.builds;
        change();
        refresh_sidebar_plugin_rows(app, rows);
        EXPECT_EQ(rows.builds, before + 1) << what;
        refresh_sidebar_plugin_rows(app, rows);
        EXPECT_EQ(rows.builds, before + 1) << what << ", then nothing";
    }
    EXPECT_FALSE(table.places_changed) << "the mark was taken";
    table.running_scripts.clear();
}

TEST(SidebarPluginRows, EachKindNamesTheOpenerChosenForIt) {
    App app;
    app.plugins = std::make_shared<PluginTable>();
    for (const char* id : {"ann.term", "bob.edit"}) {
        PluginManifest m = test_plugin_manifest(id, {});
        OpensSpec opens;
        opens.kinds = {"shell"};
        opens.view = "v";
        if (std::string(id) == "bob.edit") opens.label = "Bob's editor";
        m.opens.push_back(opens);
        app.plugins->installed_plugins.push_back(InstalledPlugin{.path = std::string("/p/") + id, .loaded = m});
    }
    SidebarPluginRows rows;
    refresh_sidebar_plugin_rows(app, rows);
    EXPECT_EQ(rows.openers, (std::map<std::string, std::string>{{"shell", "Plugin ann.term"}})) << "the first when none is set";
    app.settings.open_with["shell"] = "Bob's editor";
    refresh_sidebar_plugin_rows(app, rows);
    EXPECT_EQ(rows.openers, (std::map<std::string, std::string>{{"shell", "Bob's editor"}}));
    app.settings.open_with["shell"] = "app";
    refresh_sidebar_plugin_rows(app, rows);
    EXPECT_TRUE(rows.openers.empty()) << "tavrik opens them itself";
}

}  // namespace
}  // namespace tavrik
