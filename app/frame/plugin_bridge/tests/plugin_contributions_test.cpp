// What a plugin's script adds to the window: commands, status items, tool buttons, icons,
// zone and place items, key hearing, panels, previews, board card kinds and views.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/commands/item_lists/plugin_places.h"
#include "app/commands/runner/command_runner.h"
#include "app/frame/plugin_bridge/tests/plugin_bridge_fixture.h"
#include "app/frame/stages/chord_stage.h"
#include "app/frame/stages/key_stage.h"
#include "app/notes/documents/note_tabs.h"
#include "app/panels/panel_toggle.h"
#include "app/plugins/plugin_commands.h"
#include "app/plugins/plugin_items.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_zones.h"
#include "app/plugins/script_start.h"
#include "app/plugins/view_pump.h"
#include "app/plugins/views/view_requests.h"

namespace tavrik {
namespace {

namespace req = script::req;

TEST_F(PluginBridgeTest, CommandShortcutsBecomeChordsOnlyWhenTheyHoldCtrlOrAlt) {
    install(test_plugin_manifest("a.keys", {Permission::Commands}));
    FakeScript script = run_fake("a.keys");
    struct Row {
        const char* shortcut;
        bool chord;
        const char* warning;  // empty: none
    };
    const Row rows[] = {
        {"Ctrl+Alt+G", true, ""},
        {"Alt+F5", true, ""},
        {"G", false, "“G” types, or moves about, as it is, so it has no shortcut"},
        {"Shift+F5", false, "“Shift+F5” types, or moves about"},
        {"Ctrl+Nonsense", false, "“Ctrl+Nonsense” isn't a shortcut tavrik knows, so it has none"},
    };
    int n = 0;
    for (const Row& row : rows) {
        req::AddCommand add;
        add.key = "k" + std::to_string(n++);
        add.title = "Keyed";
        add.shortcut = row.shortcut;
        const Result<void> added = handle_host_request(*app, "a.keys", add, 1.0);
        const std::string id = "plugin.a.keys." + add.key;
        const ExtraCommand* command = nullptr;
        for (const ExtraCommand& c : app->registry.commands)
            if (c.id == id) command = &c;
        ASSERT_NE(command, nullptr) << row.shortcut << ": the command is added either way";
        EXPECT_EQ(command->chord.has_value(), row.chord) << row.shortcut;
        EXPECT_EQ(command->group, "Plugin a.keys") << "no category: the plugin's name";
        if (*row.warning) {
            ASSERT_FALSE(added) << row.shortcut;
            EXPECT_EQ(added.error().rfind("Command " + add.key + ": " + row.warning, 0), 0u) << added.error();
        } else {
            EXPECT_TRUE(added) << row.shortcut;
        }
    }
    // The chord is in force beside the built-in ones, so a key press runs it.
    bool in_force = false;
    for (const commands::ChordInForce& chord : chords_in_force(*app))
        in_force = in_force || (chord.id == "plugin.a.keys.k0" && chord.chord.alt && chord.chord.command &&
                                chord.chord.key == Key::G);
    EXPECT_TRUE(in_force);

    req::AddCommand grouped;
    grouped.key = "grouped";
    grouped.title = "Grouped";
    grouped.category = "Tasks";
    ASSERT_TRUE(handle_host_request(*app, "a.keys", grouped, 1.0));
    EXPECT_EQ(app->registry.commands.back().group, "Tasks");
    // A snippet takes the editor permission: without it nothing is added.
    req::AddCommand snippet;
    snippet.key = "snip";
    snippet.title = "Snip";
    snippet.snippet = "- [ ] $0";
    EXPECT_TRUE(handle_host_request(*app, "a.keys", snippet, 1.0));
    EXPECT_FALSE(has_command(app->registry, "plugin.a.keys.snip"));
}

TEST_F(PluginBridgeTest, StatusItemsAreReadFromTheScriptsValueKeptInPlaceAndForgotten) {
    PluginManifest manifest = test_plugin_manifest("a.status", {Permission::Ui});
    manifest.colors.push_back(ColorSpec{"accent", "Accent", std::nullopt, std::nullopt, std::nullopt});
    install(manifest);
    FakeScript script = run_fake("a.status");
    const auto items = [&] { return app->status_bar_items.plugin_items; };

    ASSERT_TRUE(handle_host_request(*app, "a.status", req::SetStatusItem{"sync", PlainData(std::string("Synced"))}, 1.0));
    ASSERT_EQ(items().size(), 1u);
    const StatusItem plain = items()[0].second;
    EXPECT_EQ(plain.id, "a.status/sync");
    EXPECT_EQ(plain.text, "Synced");
    EXPECT_EQ(plain.hint, "Plugin a.status");
    EXPECT_EQ(plain.side, StatusSide::Right);
    EXPECT_EQ(plain.order, 0);
    EXPECT_FALSE(plain.icon);
    EXPECT_FALSE(plain.card);

    ValueMap object{{"text", Value(std::string("Busy"))},     {"side", Value(std::string("middle"))},
                    {"order", Value(205.9)},                  {"color", Value(std::string("accent"))},
                    {"icon_color", Value(std::string("#ff00ff"))}, {"icon", Value(std::string("no-such-icon"))}};
    ASSERT_TRUE(handle_host_request(*app, "a.status", req::SetStatusItem{"other", PlainData(ValueMap{})}, 1.0));
    const Result<void> warned = handle_host_request(*app, "a.status", req::SetStatusItem{"sync", PlainData(object)}, 2.0);
    ASSERT_FALSE(warned);
    EXPECT_EQ(warned.error(),
              "“a.status/sync” asked for a side “middle”, which isn't one of right, left; it goes to right");
    ASSERT_EQ(items().size(), 2u);
    const StatusItem busy = items()[0].second;  // replaced where it stood
    EXPECT_EQ(busy.text, "Busy");
    EXPECT_EQ(busy.side, StatusSide::Right);
    EXPECT_EQ(busy.order, 205);
    EXPECT_EQ(busy.color.value_or(""), "a.status/accent");
    EXPECT_EQ(busy.icon_color.value_or(""), "#ff00ff");
    EXPECT_TRUE(busy.icon) << "an unknown icon name falls back to the plugin icon";

    ASSERT_TRUE(handle_host_request(*app, "a.status", req::SetStatusItem{"other", std::nullopt}, 3.0));
    EXPECT_EQ(items().size(), 1u);
    // A plugin no longer installed only removes.
    ASSERT_TRUE(handle_host_request(*app, "a.gone", req::SetStatusItem{"x", PlainData(std::string("x"))}, 3.0));
    EXPECT_EQ(items().size(), 1u);
    ASSERT_TRUE(handle_host_request(*app, "a.status", req::Stopped{"done"}, 4.0));
    EXPECT_TRUE(items().empty());
}

TEST_F(PluginBridgeTest, ToolButtonsJoinTheFormattingBarByZoneAndOrder) {
    install(test_plugin_manifest("a.tools", {Permission::Ui}));
    FakeScript script = run_fake("a.tools");
    const auto set = [&](const char* key, ValueMap object) {
        return handle_host_request(*app, "a.tools", req::SetToolItem{key, PlainData(std::move(object))}, 1.0);
    };
    ASSERT_TRUE(set("first", {{"command", Value(std::string("bold"))}}));
    ASSERT_TRUE(set("second", {{"order", Value(std::int64_t{900})}}));
    const Result<void> capital = set("odd", {{"zone", Value(std::string("Center"))}, {"order", Value(std::int64_t{150})}});
    ASSERT_FALSE(capital);
    EXPECT_EQ(capital.error(),
              "“a.tools/odd” asked for a zone “Center”, which isn't one of left, center, right; it goes to left");
    ASSERT_TRUE(set("right", {{"zone", Value(std::string("right"))}, {"order", Value(std::int64_t{-5})}}));
    ASSERT_TRUE(set("number", {{"zone", Value(std::int64_t{1})}}));
    const ToolItemRegistry& bar = plugin_table(*app).formatting_bar_items;
    const auto& items = bar.plugin_items;
    ASSERT_EQ(items.size(), 5u);
    const ToolItem& first = items[0].second;
    EXPECT_EQ(first.zone, ToolZone::Left);
    EXPECT_EQ(first.order, 900);
    EXPECT_FALSE(first.on);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.hint, "Plugin a.tools");
    EXPECT_EQ(first.group, "a.tools");
    EXPECT_EQ(items[4].second.zone, ToolZone::Left) << "a number for a zone: left, without a word";
    // Set again, the first keeps its place ahead of the second of equal order.
    ASSERT_TRUE(set("first", {{"command", Value(std::string("italic"))}}));

    ToolItem own_a, own_b;
    own_a.id = "own.a";
    own_a.order = 100;
    own_b.id = "own.b";
    own_b.order = 200;
    std::vector<std::string> ids;
    for (const ToolItem& item : collect_formatting_bar_buttons(bar, {own_a, own_b})) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"own.a", "a.tools/odd", "own.b", "a.tools/first", "a.tools/second",
                                             "a.tools/number", "a.tools/right"}));

    ASSERT_TRUE(handle_host_request(*app, "a.tools", req::SetToolItem{"second", std::nullopt}, 2.0));
    EXPECT_EQ(items.size(), 4u);
    ASSERT_TRUE(handle_host_request(*app, "a.tools", req::Stopped{"done"}, 3.0));
    EXPECT_TRUE(plugin_table(*app).formatting_bar_items.plugin_items.empty());
}

TEST_F(PluginBridgeTest, ScriptsSupplyOnlyTheIconsTheirManifestLeavesThem) {
    PluginManifest manifest = test_plugin_manifest("a.icons", {Permission::Ui});
    manifest.icons.push_back(IconSpec{"star", std::nullopt, true});
    manifest.icons.push_back(IconSpec{"filed", std::string("filed.svg"), true});
    install(manifest);
    FakeScript script = run_fake("a.icons");
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect width=\"16\" height=\"16\"/></svg>";
    ASSERT_TRUE(handle_host_request(*app, "a.icons", req::IconImage{"star", svg, true}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.icons", req::IconImage{"star", svg, true}, 1.0));
    EXPECT_EQ(plugin_table(*app).script_icon_ids, (std::vector<std::string>{"a.icons.star"}));

    struct Row {
        const char* plugin;
        script::HostRequest request;
        const char* warning;
    };
    const Row rows[] = {
        {"a.icons", req::IconImage{"filed", svg, true}, "Icon filed: its manifest doesn't leave it to its script: give plugin.toml an [[icons]] entry with name = \"filed\" and no file"},
        {"a.gone", req::IconImage{"star", svg, true}, "Icon star: its manifest doesn't leave it to its script: give plugin.toml an [[icons]] entry with name = \"star\" and no file"},
        {"a.icons", req::IconDrawing{"missing", PlainData(ValueList{})}, "Icon missing: its manifest doesn't leave it to its script: give plugin.toml an [[icons]] entry with name = \"missing\" and no file"},
        {"a.icons", req::IconDrawing{"star", PlainData(std::string("a circle"))}, "Icon star: "},
    };
    for (const Row& row : rows) {
        const Result<void> refused = handle_host_request(*app, row.plugin, row.request, 2.0);
        ASSERT_FALSE(refused) << row.warning;
        EXPECT_EQ(refused.error().rfind(row.warning, 0), 0u) << refused.error();
    }
    EXPECT_EQ(plugin_table(*app).script_icon_ids.size(), 1u);
}

TEST(ItemOrder, TruncatesAndClampsToThirtyTwoBits) {
    const std::pair<Value, std::int32_t> rows[] = {
        {Value(205.9), 205},
        {Value(-3.5), -3},
        {Value(std::int64_t{10000000000}), 2147483647},
        {Value(-1e12), -2147483647 - 1},
        {Value(std::nan("")), 0},
        {Value(std::string("7")), 900},
    };
    for (const auto& [value, want] : rows) EXPECT_EQ(item_order(value, 900), want);
}

TEST_F(PluginBridgeTest, ZonesTakeOtherPluginsItemsAndRunThemThroughTheirScripts) {
    install(test_plugin_manifest("a.owner", {Permission::Ui}));
    install(test_plugin_manifest("a.guest", {Permission::Ui}));
    install(test_plugin_manifest("a.quiet", {}));
    FakeScript owner = run_fake("a.owner");
    FakeScript guest = run_fake("a.guest");
    PluginTable& table = plugin_table(*app);

    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::OpenZone{"tools", "Tools"}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::OpenZone{"tools", "Tools again"}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.quiet", req::OpenZone{"quiet", "Quiet"}, 1.0));
    ASSERT_EQ(table.plugin_zones.size(), 1u) << "one record per zone; without ui none";
    EXPECT_EQ(table.plugin_zones[0].title, "Tools again");

    req::PutPlaceItem put{"zone/a.owner/tools", "count", "Count words", std::nullopt, std::nullopt, std::nullopt, ""};
    ASSERT_TRUE(handle_host_request(*app, "a.guest", put, 2.0));
    ASSERT_TRUE(handle_host_request(*app, "a.guest", put, 2.0));
    ASSERT_EQ(table.place_items.size(), 1u);
    EXPECT_TRUE(table.places_changed);
    EXPECT_EQ(table.place_items[0].icon.value_or(""), "plugin");

    struct Row {
        const char* place;
        const char* warning;
    };
    const Row rows[] = {
        {"zone/a.owner/other", "a.owner has no place called other; it opens “Tools again” (a.owner/tools)"},
        {"zone/a.quiet/x", "a.quiet opens no places for other plugins, so nothing will show in a.quiet/x"},
    };
    for (const Row& row : rows) {
        req::PutPlaceItem misplaced = put;
        misplaced.place = row.place;
        const Result<void> kept = handle_host_request(*app, "a.guest", misplaced, 2.0);
        ASSERT_FALSE(kept) << row.place;
        EXPECT_EQ(kept.error(), row.warning);
    }
    EXPECT_EQ(table.place_items.size(), 3u) << "the items are kept all the same";

    // The owner runs the entry: the guest's script is told, with the place and key.
    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::RunZoneEntry{"tools", "a.guest", "count"}, 3.0));
    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::RunZoneEntry{"tools", "a.guest", "missing"}, 3.0));
    std::vector<std::string> told;
    for (auto got = guest.inbox.try_recv(); got.has_value(); got = guest.inbox.try_recv())
        if (const auto* menu = std::get_if<script::msg::Menu>(&*got.value)) told.push_back(menu->place + " " + menu->key);
    EXPECT_EQ(told, (std::vector<std::string>{"zone/a.owner/tools count"}));

    // Closing the zone takes out what others put into it.
    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::CloseZone{"tools"}, 4.0));
    EXPECT_TRUE(table.plugin_zones.empty());
    EXPECT_EQ(table.place_items.size(), 2u);
}

TEST_F(PluginBridgeTest, PlaceItemsShowInTheSidebarsMenusAndAPickReachesTheScript) {
    install(test_plugin_manifest("a.menu", {Permission::Ui}));
    FakeScript script = run_fake("a.menu");
    req::PutPlaceItem put{"heading/favourites", "pin", "Pin all", std::nullopt, std::nullopt, std::nullopt, ""};
    ASSERT_TRUE(handle_host_request(*app, "a.menu", put, 1.0));
    const std::vector<MenuEntry> rows =
        heading_menu_items(zone_entries(*app), plugin_presence(*app), "heading/favourites", std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(heading_menu_items(zone_entries(*app), plugin_presence(*app), "heading/Favourites", std::nullopt).empty());

    ASSERT_TRUE(run_place_item(*app, "a.menu", "heading/favourites", "pin", "Ideas"));
    bool told = false;
    for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
        if (const auto* menu = std::get_if<script::msg::Menu>(&*got.value))
            told = menu->key == "pin" && menu->value == PlainData("Ideas");
    EXPECT_TRUE(told);
    EXPECT_FALSE(run_place_item(*app, "a.stopped", "heading/favourites", "pin", ""));

    ASSERT_TRUE(handle_host_request(*app, "a.menu", req::Stopped{"done"}, 2.0));
    EXPECT_TRUE(zone_entries(*app).empty()) << "a stopped plugin's items go with it";
}

TEST_F(PluginBridgeTest, KeysGoToPluginsThatHearThemWithWhereTheyWentAndOnlyTheirNamesWhenAllowed) {
    install(test_plugin_manifest("a.which", {Permission::Keys, Permission::KeysWhich}));
    install(test_plugin_manifest("a.blind", {Permission::Keys}));
    FakeScript which = run_fake("a.which");
    FakeScript blind = run_fake("a.blind");
    for (const char* id : {"a.which", "a.blind"}) ASSERT_TRUE(handle_host_request(*app, id, req::Hear{"key.down"}, 1.0));
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 0.0);
    settle();
    h.key(Key::G);
    run_frame();
    run_frame();
    const auto downs = [](FakeScript& script) {
        std::vector<script::ScriptEvent> out;
        for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
            if (const auto* e = std::get_if<script::msg::Event>(&*got.value))
                if (e->event.kind == static_cast<std::uint8_t>(PluginEventKind::KeyDown)) out.push_back(e->event);
        return out;
    };
    const std::vector<script::ScriptEvent> seen = downs(which);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].place, "editor");
    ASSERT_TRUE(seen[0].key);
    EXPECT_EQ(seen[0].key->key, "g");
    const std::vector<script::ScriptEvent> unnamed = downs(blind);
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_FALSE(unnamed[0].key) << "without keys.which a plugin hears a key, not which";
}

TEST_F(PluginBridgeTest, APluginThatTookTheKeysKeepsTheTypingFromTheEditor) {
    install(test_plugin_manifest("a.taker", {Permission::Keys, Permission::KeysWhich, Permission::KeysTake}));
    FakeScript taker = run_fake("a.taker");
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 0.0);
    settle();
    const std::string before = app->notes[*app->current_note].editor.doc.rope().to_string();
    ASSERT_TRUE(handle_host_request(*app, "a.taker", req::TakeKeys{true}, 1.0));
    h.type("x");
    run_frame();
    run_frame();
    EXPECT_EQ(app->notes[*app->current_note].editor.doc.rope().to_string(), before);
    ASSERT_TRUE(handle_host_request(*app, "a.taker", req::TakeKeys{false}, 1.0));
    h.type("x");
    run_frame();
    run_frame();
    EXPECT_NE(app->notes[*app->current_note].editor.doc.rope().to_string(), before);
}

TEST(KeyPlace, FollowsWhereTheKeyboardIsInOrder) {
    const std::string_view view = "a.b/panel";
    struct Row {
        KeyFacts facts;
        std::string_view place;
    };
    const Row rows[] = {
        {KeyFacts{}, "window"},
        {KeyFacts{.palette = true, .editor = true}, "palette"},
        {KeyFacts{.editor = true, .board = true}, "editor"},
        {KeyFacts{.board = true, .plugin_view = view}, "board"},
        {KeyFacts{.plugin_view = view, .tree = true}, "plugin"},
        {KeyFacts{.tree = true, .plugin_pressed_last = true}, "sidebar"},
        {KeyFacts{.plugin_pressed_last = true, .wants_text = true}, "plugin"},
        {KeyFacts{.wants_text = true}, "field"},
    };
    for (const Row& row : rows) EXPECT_EQ(key_place(row.facts), row.place);
}

TEST_F(PluginBridgeTest, PanelsAreRegisteredOnceWithTheirToggleAndGoWithTheScript) {
    install(test_plugin_manifest("a.panel", {Permission::Ui}));
    FakeScript script = run_fake("a.panel");
    const req::AddSurface add{"side", "Side", std::nullopt, false, script::PluginSurfaceKind::Panel};
    ASSERT_TRUE(handle_host_request(*app, "a.panel", add, 1.0));
    req::AddSurface again = add;
    again.title = "Side again";
    ASSERT_TRUE(handle_host_request(*app, "a.panel", again, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::AddSurface{"t", "Tab", std::nullopt, true, script::PluginSurfaceKind::Tab}, 1.0));
    const std::vector<PanelKind> kinds = panel_kinds(*app);
    EXPECT_EQ(std::count_if(kinds.begin(), kinds.end(), [](const PanelKind& k) { return k.id == "a.panel/side"; }), 1);
    const PanelKind* panel = find_panel(kinds, "a.panel/side");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->label, "Side again");
    EXPECT_EQ(std::count_if(app->registry.commands.begin(), app->registry.commands.end(),
                            [](const ExtraCommand& c) { return c.id == "panel.toggle.a.panel/side"; }),
              1);
    EXPECT_TRUE(has_command(app->registry, "view.open.plugin.a.panel.t"));
    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::OpenTab{"t"}, 1.0));
    ASSERT_EQ(app->plugin_view_tabs.size(), 1u) << "the tab view opens in a tab";
    EXPECT_EQ(app->plugin_view_tabs[0].view->tab_title(), "Tab");

    CommandGui gui;
    run_command_by_id(*app, gui, "panel.toggle.a.panel/side", 1.0);
    EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side");
    app->shown_panel.reset();
    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::ShowPanel{"side"}, 1.0));
    EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side");
    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::ShowPanel{"nothing"}, 1.0));
    EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side");

    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::Stopped{"done"}, 2.0));
    EXPECT_EQ(find_panel(panel_kinds(*app), "a.panel/side"), nullptr);
    EXPECT_FALSE(has_command(app->registry, "panel.toggle.a.panel/side"));
    EXPECT_FALSE(has_command(app->registry, "view.open.plugin.a.panel.t"));
    EXPECT_FALSE(app->shown_panel);
}

// A preview of a plugin's panel or tab waits for its script to add it, named by key or slash
// id; a surface of another kind or key leaves it waiting.
TEST_F(PluginBridgeTest, APendingSurfaceOpensWhenItsPluginAddsIt) {
    install(test_plugin_manifest("a.panel", {Permission::Ui}));
    install(test_plugin_manifest("a.blind", {}));
    FakeScript script = run_fake("a.panel");
    FakeScript blind = run_fake("a.blind");
    using Kind = script::PluginSurfaceKind;
    const auto add = [](std::string key, Kind kind) { return req::AddSurface{std::move(key), "Title", std::nullopt, false, kind}; };
    for (const char* wanted : {"side", "a.panel/side"}) {
        app->shown_panel.reset();
        plugin_table(*app).pending_surface_open = std::pair{Kind::Panel, std::string(wanted)};
        ASSERT_TRUE(handle_host_request(*app, "a.blind", add("side", Kind::Panel), 1.0));  // without ui: not added
        ASSERT_TRUE(handle_host_request(*app, "a.panel", add("other", Kind::Panel), 1.0));
        ASSERT_TRUE(handle_host_request(*app, "a.panel", add("side", Kind::Tab), 1.0));
        ASSERT_TRUE(handle_host_request(*app, "a.panel", add("side", Kind::Section), 1.0));
        EXPECT_FALSE(app->shown_panel) << wanted;
        ASSERT_TRUE(plugin_table(*app).pending_surface_open) << wanted;
        ASSERT_TRUE(handle_host_request(*app, "a.panel", add("side", Kind::Panel), 1.0));
        EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side") << wanted;
        EXPECT_FALSE(plugin_table(*app).pending_surface_open) << wanted;
    }
    EXPECT_TRUE(app->plugin_view_tabs.empty());
    plugin_table(*app).pending_surface_open = std::pair{Kind::Tab, std::string("board")};
    ASSERT_TRUE(handle_host_request(*app, "a.panel", add("board", Kind::Tab), 1.0));
    ASSERT_EQ(app->plugin_view_tabs.size(), 1u);
    EXPECT_EQ(app->plugin_view_tabs[0].view_id, "plugin.a.panel.board");
    EXPECT_FALSE(plugin_table(*app).pending_surface_open);
    // Added again later, it opens no second tab.
    ASSERT_TRUE(handle_host_request(*app, "a.panel", add("board", Kind::Tab), 1.0));
    EXPECT_EQ(app->plugin_view_tabs.size(), 1u);
}

// The side panel the session had open: a built-in panel shows at once; a plugin's panel shows
// when its script adds it again, not before, and not when another plugin adds one of that key.
TEST_F(PluginBridgeTest, TheSessionsSidePanelComesBack) {
    restore_shown_panel(*app, "history");
    EXPECT_EQ(app->shown_panel.value_or(""), "history");
    EXPECT_FALSE(plugin_table(*app).pending_surface_open);

    install(test_plugin_manifest("a.panel", {Permission::Ui}));
    install(test_plugin_manifest("b.panel", {Permission::Ui}));
    FakeScript script = run_fake("a.panel");
    FakeScript other = run_fake("b.panel");
    app->shown_panel.reset();
    restore_shown_panel(*app, "a.panel/side");
    EXPECT_FALSE(app->shown_panel);
    const req::AddSurface side{"side", "Side", std::nullopt, false, script::PluginSurfaceKind::Panel};
    ASSERT_TRUE(handle_host_request(*app, "b.panel", side, 1.0));
    EXPECT_FALSE(app->shown_panel);
    ASSERT_TRUE(handle_host_request(*app, "a.panel", side, 1.0));
    EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side");
}

// A preview of a plugin's own is handed to that plugin once, right after its plugin.ready.
TEST_F(PluginBridgeTest, APreviewIsHandedToItsPluginWhenItIsReady) {
    install(test_plugin_manifest("a.demo", {}));
    install(test_plugin_manifest("a.other", {}));
    FakeScript demo = run_fake("a.demo");
    FakeScript other = run_fake("a.other");
    plugin_table(*app).demo_handover = std::pair{std::string("a.demo"), std::string("tour")};
    const auto previews = [](FakeScript& script) {
        std::vector<std::string> names;
        for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
            if (const auto* p = std::get_if<script::msg::Preview>(&*got.value)) names.push_back(p->name);
        return names;
    };
    PluginEvent ready;
    ready.kind = PluginEventKind::Plugin;
    ready.own = PluginOwnEvent::Ready;
    PluginEvent loaded = ready;
    loaded.own = PluginOwnEvent::Loaded;
    queue_plugin_event(*app, "a.demo", loaded);
    queue_plugin_event(*app, "a.other", ready);
    pump_scripts(*app, 1.0);
    EXPECT_TRUE(previews(demo).empty()) << "not before its script is ready";
    EXPECT_TRUE(previews(other).empty());
    queue_plugin_event(*app, "a.demo", ready);
    pump_scripts(*app, 2.0);
    EXPECT_EQ(previews(demo), std::vector<std::string>{"tour"});
    EXPECT_FALSE(plugin_table(*app).demo_handover);
    queue_plugin_event(*app, "a.demo", ready);
    pump_scripts(*app, 3.0);
    EXPECT_TRUE(previews(demo).empty()) << "handed over once";
}

// Card kinds need ui and notes.read; a card of one on an open board is drawn by asking its
// plugin's script with the card as scripts see it, and the kinds go with the script.
TEST_F(PluginBridgeTest, BoardCardKindsAreKeptPerPluginAndTheirCardsAskedOfTheScript) {
    install(test_plugin_manifest("a.cards", {Permission::Ui, Permission::NotesRead}));
    install(test_plugin_manifest("a.blind", {Permission::Ui}));
    FakeScript script = run_fake("a.cards");
    const auto kind = [](std::string key, std::string title) {
        return req::AddBoardCardKind{std::move(key), std::move(title), std::nullopt, 240, 160, PlainData(ValueMap{})};
    };
    ASSERT_TRUE(handle_host_request(*app, "a.blind", kind("task", "Blind"), 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", kind("task", "Task"), 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", kind("note", "Note"), 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", kind("task", "Task again"), 1.0));
    const auto titles = [&] {
        std::vector<std::string> out;
        for (const BoardCardKind& k : plugin_table(*app).board_card_kinds) out.push_back(k.plugin + " " + k.title);
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"a.cards Task again", "a.cards Note"}));

    const std::filesystem::path board = vault / "B.canvas";
    {
        std::ofstream(board) << R"({"nodes":[{"id":"c1","type":"text","text":"T","x":0,"y":0,"width":240,"height":160,)"
                                R"("tavrik":{"card":"a.cards/task","data":{"n":1}}}],"edges":[]})";
    }
    open_document(*app, board, true, OpenOptions{}, 0.0);
    ASSERT_EQ(app->boards.size(), 1u);
    PluginViews& store = plugin_views(*app);
    request_plugin_view(store, PluginViewKey{"a.cards", "board/task/c1", board}, 5);
    request_plugin_view(store, PluginViewKey{"a.cards", "board/task/gone", board}, 6);
    pump_plugin_views(*app, 1.0);
    std::vector<script::msg::BoardCard> sent;
    for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
        if (auto* card = std::get_if<script::msg::BoardCard>(&*got.value)) sent.push_back(std::move(*card));
    ASSERT_EQ(sent.size(), 1u) << "a card not on the open board is not asked for";
    EXPECT_EQ(sent[0].kind, "task");
    EXPECT_EQ(sent[0].board, board);
    EXPECT_EQ(sent[0].ticket, (script::Ticket{1, 5}));
    const auto* fields = std::get_if<ValueMap>(&sent[0].data.data);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->at("id"), PlainData("c1"));
    EXPECT_EQ(fields->at("data"), PlainData(ValueMap{{"n", PlainData(1)}}));
    EXPECT_NE(store.views.find(PluginViewKey{"a.cards", "board/task/gone", board}), store.views.end());

    ASSERT_TRUE(handle_host_request(*app, "a.cards", req::RemoveBoardCardKind{"note"}, 2.0));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", req::RemoveBoardCardKind{"never"}, 2.0));
    EXPECT_EQ(titles(), (std::vector<std::string>{"a.cards Task again"}));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", req::Stopped{"done"}, 3.0));
    EXPECT_TRUE(titles().empty());
}

TEST_F(PluginBridgeTest, ViewsAskedForReachTheirScriptsOnceTypingPauses) {
    install(test_plugin_manifest("a.view", {Permission::Ui, Permission::NotesRead}));
    FakeScript script = run_fake("a.view");
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 0.0);
    const std::filesystem::path note = app->notes[*app->current_note].path;
    const auto renders = [&] {
        std::vector<script::msg::Render> out;
        for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
            if (auto* render = std::get_if<script::msg::Render>(&*got.value)) out.push_back(std::move(*render));
        return out;
    };
    (void)renders();
    PluginViews& store = plugin_views(*app);

    app->notes[*app->current_note].last_edit = 10.0;
    request_plugin_view(store, PluginViewKey{"a.view", "side", note}, std::nullopt);
    pump_plugin_views(*app, 10.1);
    EXPECT_TRUE(renders().empty()) << "typed into 0.1 s ago: it waits";
    pump_plugin_views(*app, 10.3);
    std::vector<script::msg::Render> sent = renders();
    ASSERT_EQ(sent.size(), 1u) << "held back a frame, then sent once";
    EXPECT_EQ(sent[0].key, "side");
    ASSERT_TRUE(sent[0].context);
    EXPECT_EQ(sent[0].context->text, app->notes[*app->current_note].editor.doc.rope().to_string());

    // A plugin whose script doesn't run gets the words saying so, and its card stays empty.
    request_plugin_view(store, PluginViewKey{"a.off", "side", std::nullopt}, std::nullopt);
    request_plugin_view(store, PluginViewKey{"a.off", "card/info", note}, std::nullopt);
    pump_plugin_views(*app, 11.0);
    const auto shown = store.views.find(PluginViewKey{"a.off", "side", std::nullopt});
    ASSERT_NE(shown, store.views.end());
    const auto* words = std::get_if<view_part::Note>(&shown->second.part->data);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->text, kViewNotRunning);
    const auto card = store.views.find(PluginViewKey{"a.off", "card/info", note});
    ASSERT_NE(card, store.views.end());
    EXPECT_NE(std::get_if<view_part::Column>(&card->second.part->data), nullptr);
}

}  // namespace
}  // namespace tavrik
