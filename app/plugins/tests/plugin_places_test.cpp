// What plugins put into the sidebar's section headings, the tab menu and a plugin panel's menu:
// which items show where, what a pick hands the script, and panels registered again.

#include <gtest/gtest.h>

#include "app/commands/item_lists/plugin_places.h"
#include "app/commands/runner/note_actions.h"
#include "app/frame/regions/tab_menu.h"
#include "app/notes/documents/note_tabs.h"
#include "app/plugins/host_requests.h"
#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "app/tests/app_fixture.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "app/vaults/tree/sidebar_menus.h"
#include "app/tests/stood_in_script.h"

namespace tavrik {
namespace {

namespace req = script::req;

struct PluginPlacesTest : AppFixture {
    std::map<std::string, Receiver<script::ScriptMessage>> inboxes;
    std::vector<Sender<script::HostRequest>> keep_requests;
    std::vector<Receiver<script::SerialAnswer>> keep_answers;

    void SetUp() override {
        AppFixture::SetUp();
        build();
        settle();
    }

    // Installed, granted and running, its script stood in for by its channels.
    void run(const std::string& id, std::initializer_list<Permission> permissions = {Permission::Ui}) {
        const PluginManifest m = test_plugin_manifest(id, permissions);
        PluginTable& table = plugin_table(*app);
        table.installed_plugins.push_back(InstalledPlugin{.path = homes.root / "plugins" / id, .loaded = m});
        grant_plugin(table.grants, m);
        StoodInScript stood_in = stand_in_script(table, id);
        inboxes.insert_or_assign(id, std::move(stood_in.inbox));
        keep_requests.push_back(std::move(stood_in.requests));
        keep_answers.push_back(std::move(stood_in.answers));
    }

    void send(const std::string& plugin, script::HostRequest request) {
        ASSERT_TRUE(handle_host_request(*app, plugin, std::move(request), 1.0));
    }
    void put(const std::string& plugin, std::string place, std::string key, std::string title) {
        send(plugin, req::PutPlaceItem{std::move(place), std::move(key), std::move(title), std::nullopt, std::nullopt,
                                   std::nullopt, ""});
    }

    // The place runs the plugin's script was told of, each "place|key|value" (a text value as it
    // is, an object as its fields "name=value;" in order).
    std::vector<std::string> told(const std::string& plugin) {
        std::vector<std::string> out;
        for (auto got = inboxes.at(plugin).try_recv(); got.has_value(); got = inboxes.at(plugin).try_recv()) {
            const auto* menu = std::get_if<script::msg::Menu>(&*got.value);
            if (!menu) continue;
            std::string value;
            if (const std::string* text = menu->value.as_text()) value = *text;
            if (const ValueMap* fields = menu->value.as_map()) {
                value = "{";
                for (const auto& [name, v] : *fields) value += name + "=" + (v.as_text() ? *v.as_text() : "?") + ";";
                value += "}";
            }
            out.push_back(menu->place + "|" + menu->key + "|" + value);
        }
        return out;
    }

    // Picks the row as the context menu would.
    void pick(const MenuEntry& entry) {
        const auto* item = std::get_if<MenuItem>(&entry.entry);
        ASSERT_NE(item, nullptr);
        const auto* action = std::get_if<ItemAction>(&item->action);
        ASSERT_NE(action, nullptr);
        run_item_action(*app, *action, 2.0);
    }
};

std::string label_of(const MenuEntry& e) {
    if (const auto* item = std::get_if<MenuItem>(&e.entry)) return item->label;
    if (const auto* sub = std::get_if<MenuSubmenu>(&e.entry)) {
        std::string out = sub->label + "[";
        for (const MenuEntry& inner : sub->entries) out += label_of(inner) + ",";
        return out + "]";
    }
    return std::holds_alternative<MenuSeparator>(e.entry) ? "-" : "?";
}

TEST_F(PluginPlacesTest, HeadingButtonsShowOnTheirSectionsAndAClickOrTheirMenuReachesTheScript) {
    run("a.tasks");
    run("b.other");
    send("a.tasks", req::AddSurface{"todo", "To do", std::nullopt, false, script::PluginSurfaceKind::Section});
    put("a.tasks", "header/own/todo", "sync", "Sync");
    put("b.other", "header/own/todo", "sneak", "Not its section");  // only the section's plugin shows there
    put("b.other", "header/notes", "stamp", "Stamp");               // the Notes heading takes any plugin's
    put("a.tasks", "button/header/own/todo/sync", "again", "Sync again");
    put("b.other", "button/header/own/todo/sync", "steal", "Not its button");

    const std::vector<PluginSectionAction> actions =
        plugin_section_actions(zone_entries(*app), plugin_presence(*app), plugin_sidebar_sections(*app));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].section_id, "notes");
    EXPECT_EQ(actions[0].texts, (SectionActionTexts{"b.other", "header/notes", "stamp"}));
    EXPECT_EQ(actions[1].section_id, "a.tasks/todo");
    EXPECT_EQ(actions[1].texts, (SectionActionTexts{"a.tasks", "header/own/todo", "sync"}));
    EXPECT_EQ(actions[1].tooltip, "Sync");

    // A click runs the button with nothing; its right-click menu holds its own plugin's items.
    EXPECT_TRUE(sidebar_menus(*app, sidebar_action::SectionAction{actions[1].texts}, {}, 2.0));
    EXPECT_EQ(told("a.tasks"), std::vector<std::string>{"header/own/todo|sync|{}"});
    EXPECT_TRUE(sidebar_menus(*app, sidebar_action::SectionActionMenu{actions[1].texts, {5, 5}}, {}, 2.0));
    ASSERT_TRUE(app->context_menu);
    ASSERT_EQ(app->context_menu->entries.size(), 1u);
    EXPECT_EQ(label_of(app->context_menu->entries[0]), "Sync again");
    pick(app->context_menu->entries[0]);
    EXPECT_EQ(told("a.tasks"), std::vector<std::string>{"button/header/own/todo/sync|again|{}"});
    EXPECT_TRUE(told("b.other").empty());

    // Its script stopped, the button is gone and a click left over tells nobody.
    send("a.tasks", req::Stopped{"done"});
    const std::vector<PluginSectionAction> after =
        plugin_section_actions(zone_entries(*app), plugin_presence(*app), plugin_sidebar_sections(*app));
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [](const PluginSectionAction& a) { return a.texts.plugin == "a.tasks"; }));
    EXPECT_TRUE(sidebar_menus(*app, sidebar_action::SectionAction{actions[1].texts}, {}, 3.0));
}

TEST_F(PluginPlacesTest, SectionItemAndNoteMenusHandTheScriptTheTextTheyAreFor) {
    run("a.tasks");
    send("a.tasks", req::AddSurface{"todo", "To do", std::nullopt, false, script::PluginSurfaceKind::Section});
    put("a.tasks", "section/todo", "done", "Mark done");
    put("a.tasks", "note", "count", "Count words");

    const std::vector<MenuEntry> item_menu =
        section_item_menu_entries(*app, "a.tasks/todo", "plan", commands::ItemTarget{}, {});
    ASSERT_EQ(item_menu.size(), 1u);
    pick(item_menu[0]);
    const std::vector<MenuEntry> note_menu = item_menu_entries(*app, vault / "Projects" / "Plan.md", false, {});
    auto count = std::find_if(note_menu.begin(), note_menu.end(), [](const MenuEntry& e) { return label_of(e) == "Count words"; });
    ASSERT_NE(count, note_menu.end());
    pick(*count);
    EXPECT_EQ(told("a.tasks"), (std::vector<std::string>{"section/todo|done|plan", "note|count|Projects/Plan.md"}));

    // An item that lists its menu's keys shows only those.
    EXPECT_TRUE(section_item_menu_entries(*app, "a.tasks/todo", "plan", commands::ItemTarget{}, {"other"}).empty());
}

TEST_F(PluginPlacesTest, TheTabMenuEndsWithTheItemsOfTheZoneTabAndAPickIsToldTheTab) {
    run("a.one");
    run("b.two");
    put("a.one", "tab", "mark", "Mark it");
    put("b.two", "tab", "first", "First");
    put("b.two", "Tab", "case", "Other letter case");  // another place
    put("b.two", "tab", "second", "Second");
    open_document(*app, vault / "Projects" / "Plan.md", true, {}, 1.0);
    ASSERT_FALSE(app->notes.empty());
    const TabId tab = app->notes.back().tab_id;

    const std::vector<MenuEntry> menu = tab_menu(*app, tab);
    ASSERT_GE(menu.size(), 3u);
    const std::vector<std::string> tail = {label_of(menu[menu.size() - 3]), label_of(menu[menu.size() - 2]),
                                           label_of(menu.back())};
    EXPECT_EQ(tail, (std::vector<std::string>{"-", "Mark it", "Plugin b.two[First,Second,]"}));
    pick(menu[menu.size() - 2]);
    EXPECT_EQ(told("a.one"), std::vector<std::string>{"tab|mark|{path=Projects/Plan.md;title=Plan;}"});

    // Without plugin items the menu ends with the tab's own entries.
    send("a.one", req::Stopped{"done"});
    send("b.two", req::Stopped{"done"});
    const std::vector<MenuEntry> plain = tab_menu(*app, tab);
    EXPECT_NE(label_of(plain.back()), "-");
    EXPECT_TRUE(tab_menu(*app, 987654).empty());
}

TEST_F(PluginPlacesTest, APanelsButtonMenuShowsItsOwnPluginsItemsAndTheBadgeOutlivesARegistration) {
    run("a.panel");
    run("c.panel");
    for (const char* plugin : {"a.panel", "c.panel"})
        send(plugin, req::AddSurface{"side", "Side", std::nullopt, false, script::PluginSurfaceKind::Panel});
    put("a.panel", "panel/own/side", "refresh", "Refresh");
    put("c.panel", "panel/own/side", "other", "The other panel's");

    std::vector<std::string> labels;
    for (const MenuEntry& e : panel_button_menu(*app, "a.panel/side")) labels.push_back(label_of(e));
    EXPECT_EQ(labels, (std::vector<std::string>{"Open", "Unpin from the tab bar", "-", "Refresh"}));
    const std::vector<MenuEntry> menu = panel_button_menu(*app, "a.panel/side");
    pick(menu.back());
    EXPECT_EQ(told("a.panel"), std::vector<std::string>{"panel/own/side|refresh|{}"});
    EXPECT_TRUE(told("c.panel").empty());

    send("a.panel", req::PanelBadge{true, 4, "side"});
    send("a.panel", req::AddSurface{"side", "Side again", std::nullopt, false, script::PluginSurfaceKind::Panel});
    const std::vector<PanelKind>& panels = plugin_table(*app).panels;
    auto side = std::find_if(panels.begin(), panels.end(), [](const PanelKind& p) { return p.id == "a.panel/side"; });
    ASSERT_NE(side, panels.end());
    EXPECT_EQ(side->label, "Side again");
    EXPECT_EQ(side->badge, std::optional<std::uint64_t>(4));
}

}  // namespace
}  // namespace tavrik
