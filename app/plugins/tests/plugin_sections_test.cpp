// Sidebar sections and template functions that plugins' scripts add, driven through the host
// requests a script queues, in a headless App with scripts stood in for by their channels.

#include <gtest/gtest.h>

#include <fstream>

#include "app/notes/note_ops/template_jobs.h"
#include "app/plugins/host_requests.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_templates.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"
#include "app/tests/app_fixture.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "app/vaults/tree/sidebar_menus.h"
#include "plugin/events/event_hub.h"
#include "shared/semver.h"
#include "app/tests/stood_in_script.h"

namespace tavrik {
namespace {

namespace req = script::req;
using Kind = commands::SectionRule::Kind;

struct PluginSectionsTest : AppFixture {
    std::vector<std::pair<std::string, std::string>> logged;  // plugin, text

    void SetUp() override {
        AppFixture::SetUp();
        build();
        settle();
        plugin_table(*app).log_observer = [this](std::string_view plugin, int, std::string_view text) {
            logged.emplace_back(plugin, text);
        };
    }

    void install(const std::string& id, std::initializer_list<Permission> permissions) {
        const PluginManifest m = test_plugin_manifest(id, permissions);
        PluginTable& table = plugin_table(*app);
        table.installed_plugins.push_back(InstalledPlugin{.path = homes.root / "plugins" / id, .loaded = m});
        grant_plugin(table.grants, m);
    }

    StoodInScript run(const std::string& id) {
        return stand_in_script(plugin_table(*app), id);
    }

    void send(const std::string& plugin, script::HostRequest request, double now = 1.0) {
        ASSERT_TRUE(handle_host_request(*app, plugin, std::move(request), now));
    }

    const commands::PluginSection* section(std::string_view id) {
        for (const commands::PluginSection& s : plugin_sidebar_sections(*app))
            if (s.id == id) return &s;
        return nullptr;
    }

    bool logged_text(std::string_view text) {
        return std::any_of(logged.begin(), logged.end(), [&](const auto& l) { return l.second == text; });
    }
};

PlainData row(std::string id, std::string name, ValueMap more = {}) {
    more.emplace("id", PlainData(std::move(id)));
    more.emplace("name", PlainData(std::move(name)));
    return PlainData(std::move(more));
}

PlainData words(std::initializer_list<const char*> list) {
    ValueList out;
    for (const char* w : list) out.emplace_back(w);
    return PlainData(std::move(out));
}

TEST_F(PluginSectionsTest, ASectionIsAddedRetitledFilledAndTakenAwayWithItsPlugin) {
    install("a.tasks", {Permission::Ui, Permission::NotesRead});
    install("a.blind", {});
    send("a.tasks", req::AddSurface{"todo", "To do", std::nullopt, false, script::PluginSurfaceKind::Section});
    send("a.blind", req::AddSurface{"todo", "Never", std::nullopt, false, script::PluginSurfaceKind::Section});
    ASSERT_NE(section("a.tasks/todo"), nullptr);
    EXPECT_EQ(section("a.blind/todo"), nullptr) << "a plugin without ui adds no section";

    const PlainData items(ValueList{row("plan", "Plan", {{"note", PlainData("Projects/Plan.md")}}),
                                    row("bad", "Bad", {{"note", PlainData("../outside.md")}}),
                                    PlainData("not an item"),
                                    row("group", "Group", {{"children", PlainData(ValueList{row("inner", "Inner")})}})});
    send("a.tasks", req::SectionItems{"todo", items});
    send("a.tasks", req::AddSurface{"todo", "Tasks", std::nullopt, false, script::PluginSurfaceKind::Section});
    const commands::PluginSection* todo = section("a.tasks/todo");
    ASSERT_NE(todo, nullptr);
    EXPECT_EQ(todo->title, "Tasks");
    ASSERT_EQ(todo->items.size(), 3u) << "retitling keeps the rows; an entry that isn't an item is skipped";
    EXPECT_EQ(todo->items[0].target.kind, commands::ItemTarget::Kind::Path);
    EXPECT_EQ(std::filesystem::path(todo->items[0].target.text), vault / "Projects/Plan.md");
    EXPECT_EQ(todo->items[1].target.kind, commands::ItemTarget::Kind::None) << "a note outside the vault isn't a target";
    ASSERT_TRUE(todo->items[2].children);
    EXPECT_EQ(todo->items[2].children->at(0).key, "inner");

    // Items for a section never added change nothing; the sidebar's own ids can't be taken.
    send("a.tasks", req::SectionItems{"other", items});
    EXPECT_EQ(plugin_sidebar_sections(*app).size(), 1u);
    EXPECT_FALSE(insert_sidebar_section(*app, "notes", "Mine"));

    send("a.tasks", req::AddSurface{"later", "Later", std::nullopt, false, script::PluginSurfaceKind::Section});
    send("a.tasks", req::RemoveSurface{"todo", script::PluginSurfaceKind::Section});
    EXPECT_EQ(section("a.tasks/todo"), nullptr);
    ASSERT_NE(section("a.tasks/later"), nullptr);
    forget_plugin_ui(*app, "a.tasks");
    EXPECT_TRUE(plugin_sidebar_sections(*app).empty()) << "a stopped plugin's sections go with it";
}

TEST_F(PluginSectionsTest, WhatASectionTakesOnDropDependsOnReadingNotes) {
    install("a.reader", {Permission::Ui, Permission::NotesRead});
    install("a.lister", {Permission::Ui});
    for (const char* plugin : {"a.reader", "a.lister"})
        send(plugin, req::AddSurface{"box", "Box", std::nullopt, false, script::PluginSurfaceKind::Section});
    const std::vector<std::string> asked = {"items", "notes", ".PDF", "bogus", "folders"};
    send("a.reader", req::SectionDrops{"box", asked});
    send("a.lister", req::SectionDrops{"box", asked});

    std::vector<Kind> reader_kinds;
    for (const auto& r : section("a.reader/box")->rules) reader_kinds.push_back(r.kind);
    EXPECT_EQ(reader_kinds, (std::vector<Kind>{Kind::SameSection, Kind::Notes, Kind::Extension, Kind::Folders}));
    EXPECT_EQ(section("a.reader/box")->rules[2].extension, "pdf");
    ASSERT_EQ(section("a.lister/box")->rules.size(), 1u);
    EXPECT_EQ(section("a.lister/box")->rules[0].kind, Kind::SameSection);
    const std::string why = "Notes, folders and files are only dropped on sections of plugins that may read notes (notes.read)";
    EXPECT_TRUE(logged_text(why));
    logged.clear();
    send("a.lister", req::SectionDrops{"box", {"items"}});
    EXPECT_FALSE(logged_text(why)) << "asking for items alone needs no word";

    // A row's own drop list is pruned the same way, through its children.
    const PlainData items(ValueList{row("g", "G", {{"drop", words({"notes", "items"})},
                                                   {"children", PlainData(ValueList{row("c", "C", {{"drop", words({"files"})}})})}})});
    send("a.lister", req::SectionItems{"box", items});
    send("a.reader", req::SectionItems{"box", items});
    const commands::SectionItem& pruned = section("a.lister/box")->items.at(0);
    ASSERT_TRUE(pruned.drop_rules);
    ASSERT_EQ(pruned.drop_rules->size(), 1u);
    EXPECT_EQ(pruned.drop_rules->at(0).kind, Kind::SameSection);
    ASSERT_TRUE(pruned.children->at(0).drop_rules);
    EXPECT_TRUE(pruned.children->at(0).drop_rules->empty());
    EXPECT_EQ(section("a.reader/box")->items.at(0).drop_rules->size(), 2u);
}

TEST_F(PluginSectionsTest, ADropReachesTheScriptOnlyWhenTheSectionTakesIt) {
    install("a.reader", {Permission::Ui, Permission::NotesRead});
    StoodInScript script = run("a.reader");
    send("a.reader", req::AddSurface{"box", "Box", std::nullopt, false, script::PluginSurfaceKind::Section});
    send("a.reader", req::SectionDrops{"box", {"notes"}});
    const PlainData told(ValueMap{{"kind", PlainData("note")}});
    const commands::DraggedTreeItem note{(vault / "Welcome.md").string(), false};
    const commands::DraggedTreeItem folder{(vault / "Projects").string(), true};

    EXPECT_FALSE(deliver_section_drop(*app, {"a.reader/box", folder, std::nullopt}, told));
    EXPECT_FALSE(deliver_section_drop(*app, {"a.reader/none", note, std::nullopt}, told));
    EXPECT_TRUE(script.take_messages().empty());
    ASSERT_TRUE(deliver_section_drop(*app, {"a.reader/box", note, std::nullopt}, told));
    std::vector<script::ScriptMessage> got = script.take_messages();
    ASSERT_EQ(got.size(), 1u);
    const auto* menu = std::get_if<script::msg::Menu>(&got[0]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->place, "drop/box");
    EXPECT_EQ(menu->key, "drop");
    EXPECT_EQ(menu->value, told);
    plugin_table(*app).running_scripts.erase("a.reader");
    EXPECT_FALSE(deliver_section_drop(*app, {"a.reader/box", note, std::nullopt}, told)) << "a stopped script isn't told";
}

// The sidebar's drop on a plugin's section: the script hears what was dropped, by vault path.
TEST_F(PluginSectionsTest, TheSidebarsDropTellsTheScriptWhatWasDropped) {
    install("a.reader", {Permission::Ui, Permission::NotesRead});
    StoodInScript script = run("a.reader");
    send("a.reader", req::AddSurface{"box", "Box", std::nullopt, false, script::PluginSurfaceKind::Section});
    send("a.reader", req::SectionDrops{"box", {"notes", "items"}});
    const SidebarInput input{false, [](std::string_view) -> std::optional<std::string> { return std::nullopt; }};
    const auto drop = [&](commands::DraggedItem dragged) {
        return sidebar_menus(*app, sidebar_action::DropOnSection{"a.reader/box", std::move(dragged), std::nullopt}, input, 1.0);
    };
    ASSERT_TRUE(drop(commands::DraggedTreeItem{(vault / "Projects" / "Plan.md").string(), false}));
    ASSERT_TRUE(drop(commands::DraggedTreeItem{(vault / "Projects").string(), true}));
    ASSERT_TRUE(drop(commands::DraggedSectionItem{"a.reader/box", "one"}));
    std::vector<script::ScriptMessage> got = script.take_messages();
    ASSERT_EQ(got.size(), 2u) << "the folder isn't taken";
    EXPECT_EQ(std::get<script::msg::Menu>(got[0]).value,
              PlainData(ValueMap{{"kind", PlainData("note")}, {"path", PlainData("Projects/Plan.md")},
                                 {"place", PlainData("into")}}));
    EXPECT_EQ(std::get<script::msg::Menu>(got[1]).value,
              PlainData(ValueMap{{"kind", PlainData("item")}, {"item", PlainData("one")}, {"place", PlainData("into")}}));
}

// A click on a row of a plugin's section: the row's note opens and the section's own plugin,
// listening, hears "sidebar.item" with the section's name and the row's id; no other plugin does.
TEST_F(PluginSectionsTest, AClickedRowIsHeardByItsSectionsPluginAlone) {
    install("a.tasks", {Permission::Ui});
    install("a.other", {Permission::Ui});
    for (const char* plugin : {"a.tasks", "a.other"}) {
        ASSERT_TRUE(subscribe_event(plugin_table(*app).events, plugin, "sidebar.*", PermissionSet{}));
        send(plugin, req::AddSurface{"todo", "To do", std::nullopt, false, script::PluginSurfaceKind::Section});
    }
    send("a.tasks", req::SectionItems{"todo", PlainData(ValueList{row("plan", "Plan", {{"note", PlainData("Projects/Plan.md")}}),
                                                                     row("bare", "Bare")})});
    const auto heard = [&](const std::string& plugin) {
        std::vector<std::pair<std::string, std::string>> out;
        const auto& inboxes = plugin_table(*app).events.inboxes;
        if (auto inbox = inboxes.find(plugin); inbox != inboxes.end())
            for (const PluginEvent& e : inbox->second.events) {
                const script::ScriptEvent told = script_event_of(e, app->vault_path);
                EXPECT_EQ(event_name(e), "sidebar.item");
                out.emplace_back(told.section, told.item);
            }
        return out;
    };
    const SidebarInput input{false, [](std::string_view) -> std::optional<std::string> { return std::nullopt; }};
    const commands::PluginSection* todo = section("a.tasks/todo");
    ASSERT_NE(todo, nullptr);
    for (const commands::SectionItem& item : todo->items)
        ASSERT_TRUE(sidebar_menus(*app, sidebar_action::SectionItemClicked{"a.tasks/todo", item.key, item.target}, input, 1.0));
    // A section id whose plugin part is no plugin id tells nobody.
    ASSERT_TRUE(sidebar_menus(*app, sidebar_action::SectionItemClicked{"A Tasks!/todo", "plan", {}}, input, 1.0));

    EXPECT_EQ(heard("a.tasks"), (std::vector<std::pair<std::string, std::string>>{{"todo", "plan"}, {"todo", "bare"}}));
    EXPECT_TRUE(heard("a.other").empty()) << "another plugin's section is not its business";
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->notes[*app->current_note].path, vault / "Projects" / "Plan.md") << "the row's note still opens";
}

TEST_F(PluginSectionsTest, TemplateNamesAreClaimedUnderThePluginsKey) {
    struct Row {
        const char* id;
        const char* key;
    };
    for (const Row& row : std::vector<Row>{{"my-plugin-x", "my_plugin_x"},
                                           {"com.example.my-dates", "my_dates"},
                                           {"org.a.b.tasks", "tasks"}})
        EXPECT_EQ(template_key_of(row.id), row.key) << row.id;
    install("my-dates", {Permission::Templates});
    install("my_dates", {Permission::Templates});
    install("no-templates", {});
    send("my-dates", req::TemplateName{"today"});
    send("my-dates", req::TemplateName{"today"});
    send("my_dates", req::TemplateName{"other"});
    send("no-templates", req::TemplateName{"x"});
    const auto& names = plugin_table(*app).template_names;
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.at("my_dates").owner, "my-dates");
    EXPECT_EQ(names.at("my_dates").names, (std::set<std::string, std::less<>>{"today"}));
    EXPECT_TRUE(logged_text("tp.my_dates is my-dates's: its templates::add(\"other\") isn't added"));
    forget_plugin_ui(*app, "my-dates");
    EXPECT_TRUE(plugin_table(*app).template_names.empty());
}

struct TemplateCallsTest : PluginSectionsTest {
    std::filesystem::path made = vault / "Made.md";

    void start(const std::string& text, double now) {
        const std::filesystem::path path = vault / "Day.md";
        std::ofstream(path) << text;
        start_template(*app, path, template_target::NewNote{made, false}, std::nullopt, now);
    }
    std::string made_text() { return std::filesystem::exists(made) ? testing_app::read_file(made) : std::string(); }
};

TEST_F(TemplateCallsTest, ANoteFromATemplateWaitsForThePluginsAnswer) {
    install("my-dates", {Permission::Templates});
    StoodInScript script = run("my-dates");
    send("my-dates", req::TemplateName{"stamp"});
    start("Stamp: <% tp.my_dates.stamp(\"b\", 2) %>!\n", 10.0);
    EXPECT_FALSE(std::filesystem::exists(made)) << "the note waits for the plugin";

    std::vector<script::ScriptMessage> got = script.take_messages();
    ASSERT_EQ(got.size(), 1u);
    const auto* call = std::get_if<script::msg::TemplateFunction>(&got[0]);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->name, "stamp");
    const ValueMap& payload = *call->argument.as_map();
    EXPECT_EQ(payload.at("id"), PlainData(static_cast<std::int64_t>(call->serial)));
    EXPECT_EQ(payload.at("args"), PlainData(ValueList{PlainData("b"), PlainData(2)}));
    EXPECT_EQ(payload.at("note").as_map()->at("path"), PlainData("Made.md"));

    // Another plugin, or another number, answers nothing.
    send("other", req::TemplateAnswer{"wrong", static_cast<std::int64_t>(call->serial)}, 10.5);
    send("my-dates", req::TemplateAnswer{"wrong", static_cast<std::int64_t>(call->serial + 1)}, 10.5);
    EXPECT_FALSE(std::filesystem::exists(made));
    send("my-dates", req::TemplateAnswer{"B2", static_cast<std::int64_t>(call->serial)}, 11.0);
    EXPECT_NE(made_text().find("Stamp: B2!\n"), std::string::npos) << made_text();
}

TEST_F(TemplateCallsTest, ACallNobodyAnswersKeepsItsTextAtTheDeadlineOrAtOnce) {
    install("my-dates", {Permission::Templates});
    StoodInScript script = run("my-dates");
    send("my-dates", req::TemplateName{"stamp"});
    start("A <% tp.my_dates.stamp() %>\n", 10.0);
    apply_template(*app, 13.9);
    EXPECT_FALSE(std::filesystem::exists(made));
    apply_template(*app, 14.1);
    EXPECT_NE(made_text().find("A <% tp.my_dates.stamp() %>\n"), std::string::npos) << made_text();
    const std::string at_deadline = made_text();
    const std::uint64_t late = std::get<script::msg::TemplateFunction>(script.take_messages().at(0)).serial;
    send("my-dates", req::TemplateAnswer{"late", static_cast<std::int64_t>(late)}, 15.0);
    EXPECT_EQ(made_text(), at_deadline) << "a late answer finds nothing waiting";
    EXPECT_TRUE(app->template_jobs.empty());

    // A name no plugin claimed, or a plugin that isn't running: put in place at once.
    std::filesystem::remove(made);
    plugin_table(*app).running_scripts.erase("my-dates");
    start("B <% tp.my_dates.stamp() %> <% tp.nobody.thing() %>\n", 20.0);
    EXPECT_NE(made_text().find("B <% tp.my_dates.stamp() %> <% tp.nobody.thing() %>\n"), std::string::npos) << made_text();
}

}  // namespace
}  // namespace tavrik
