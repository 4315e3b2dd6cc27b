// What plugins put on screen, in a headless App with scripts stood in for by their channels: the
// title bar's plugin items and their menus, the cards of place items, the tabs of a plugin's own
// files, and the subscriptions a changed grant takes back.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/area/editors/plugin_trays.h"
#include "app/commands/item_lists/plugin_places.h"
#include "app/frame/plugin_bridge/tests/plugin_bridge_fixture.h"
#include "app/frame/regions/region_layout.h"
#include "app/frame/regions/window_regions.h"
#include "app/frame/stages/grants_stage.h"
#include "app/plugins/host_requests.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_zones.h"
#include "app/tests/app_fixture.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "app/tests/stood_in_script.h"
#include "plugin/events/event_hub.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

namespace req = script::req;

struct PluginSurfacesTest : PluginBridgeTest {
    void put(const std::string& plugin, const std::string& place, const std::string& key, const std::string& title,
             std::optional<PlainData> card = std::nullopt, std::string side = {}) {
        ASSERT_TRUE(handle_host_request(
            *app, plugin, req::PutPlaceItem{place, key, title, std::nullopt, std::nullopt, std::move(card), std::move(side)},
            1.0));
    }

    // The place runs the stood-in script was sent, as "place|key".
    static std::vector<std::string> place_runs(StoodInScript& script) {
        std::vector<std::string> out;
        for (const script::ScriptMessage& message : script.take_messages())
            if (const auto* menu = std::get_if<script::msg::Menu>(&message)) {
                EXPECT_TRUE(menu->value.as_map() && menu->value.as_map()->empty()) << "a title-bar item runs with nothing";
                out.push_back(menu->place + "|" + menu->key);
            }
        return out;
    }

    void frame_at(ImVec2 pointer) {
        h.pointer_move(pointer);
        run_frame();
    }

    static Id slot_id(ZoneSide side, std::size_t k) {
        return id_with(id_with(make_id("titlebar-slot"), side == ZoneSide::Left ? "left" : "right"), k);
    }
    std::optional<ImRect> slot_rect(ZoneSide side, std::size_t k) {
        const AccessNode* node = h.gui().access_tree().find(slot_id(side, k));
        if (!node) return std::nullopt;
        return ImRect(node->rect.min_x, node->rect.min_y, node->rect.max_x, node->rect.max_y);
    }
    std::optional<std::string> slot_label(ZoneSide side, std::size_t k) {
        const AccessNode* node = h.gui().access_tree().find(slot_id(side, k));
        return node ? node->label : std::nullopt;
    }
};

TEST_F(PluginSurfacesTest, TitleBarItemsAreDrawnAtTheirEndsAndAClickRunsTheirPlugin) {
    install(test_plugin_manifest("a.bar", {Permission::Ui}));
    install(test_plugin_manifest("b.bar", {Permission::Ui}));
    install(test_plugin_manifest("c.plain", {}));
    StoodInScript bar = stand_in_script(plugin_table(*app), "a.bar");
    put("a.bar", "titlebar/left", "today", "Today's note");
    put("a.bar", "titlebar/right", "sync", "Sync now");
    put("b.bar", "titlebar/right", "count", "Count");
    put("c.plain", "titlebar/left", "sneaky", "Without ui");  // dropped: no ui
    put("a.bar", "titlebar/left", "today", "Today");          // the same key changes it in place
    run_frame();
    run_frame();

    EXPECT_EQ(slot_label(ZoneSide::Left, 0), "Today");
    EXPECT_EQ(slot_label(ZoneSide::Left, 1), std::nullopt) << "one item at the left end";
    EXPECT_EQ(slot_label(ZoneSide::Right, 0), "Sync now");
    EXPECT_EQ(slot_label(ZoneSide::Right, 1), "Count");
    const std::optional<ImRect> left = slot_rect(ZoneSide::Left, 0);
    const std::optional<ImRect> right = slot_rect(ZoneSide::Right, 0);
    ASSERT_TRUE(left && right);
    EXPECT_LT(left->Max.x, right->Min.x);
    EXPECT_LE(left->Max.y, kTitleBarHeight);

    // A real click on the left item tells its plugin, with the item's place and key.
    WindowFrame frame;
    frame.facts = focused_facts();
    h.click(left->GetCenter(), [&] { update(*app, h.gui(), frame); });
    EXPECT_EQ(place_runs(bar), (std::vector<std::string>{"titlebar/left|today"}));

    // The second right item's plugin isn't running: its click goes nowhere, and past the end
    // nothing happens.
    run_title_actions(*app, {title_action::RunZoneItem{ZoneSide::Right, 1}, title_action::RunZoneItem{ZoneSide::Right, 9}},
                      2.0);
    EXPECT_TRUE(place_runs(bar).empty());
    run_title_actions(*app, {title_action::RunZoneItem{ZoneSide::Right, 0}}, 2.0);
    EXPECT_EQ(place_runs(bar), (std::vector<std::string>{"titlebar/right|sync"}));
}

TEST_F(PluginSurfacesTest, ATitleBarItemsOwnMenuOpensAtThePointerAndRunsItsEntry) {
    install(test_plugin_manifest("a.bar", {Permission::Ui}));
    install(test_plugin_manifest("b.bar", {Permission::Ui}));
    StoodInScript bar = stand_in_script(plugin_table(*app), "a.bar");
    put("a.bar", "titlebar/left", "today", "Today");
    put("a.bar", "titlebar/right", "bare", "No menu");
    put("a.bar", "button/titlebar/left/today", "yesterday", "Yesterday's note");
    put("a.bar", "button/titlebar/left/today", "tomorrow", "Tomorrow's note");
    put("b.bar", "button/titlebar/left/today", "other", "Another plugin's");  // not a.bar's button

    run_title_actions(*app, {title_action::ZoneItemMenu{ZoneSide::Right, 0, 500.0f, 20.0f}}, 2.0);
    EXPECT_FALSE(app->context_menu) << "an item without a menu opens none";
    run_title_actions(*app, {title_action::ZoneItemMenu{ZoneSide::Left, 4, 500.0f, 20.0f}}, 2.0);
    EXPECT_FALSE(app->context_menu);

    run_title_actions(*app, {title_action::ZoneItemMenu{ZoneSide::Left, 0, 120.0f, 30.0f}}, 2.5);
    ASSERT_TRUE(app->context_menu);
    EXPECT_EQ(app->context_menu->x, 120.0f);
    EXPECT_EQ(app->context_menu->y, 30.0f);
    EXPECT_EQ(app->context_menu->opened_at, 2.5);
    std::vector<std::string> labels;
    for (const MenuEntry& entry : app->context_menu->entries)
        if (const auto* item = std::get_if<MenuItem>(&entry.entry)) labels.push_back(item->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Yesterday's note", "Tomorrow's note"}));
    const auto& second = std::get<MenuItem>(app->context_menu->entries[1].entry);
    const auto* picked = std::get_if<note_action::PluginItem>(&std::get<ItemAction>(second.action));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->plugin, "a.bar");
    EXPECT_EQ(picked->place, "button/titlebar/left/today");
    EXPECT_EQ(picked->key, "tomorrow");
}

TEST_F(PluginSurfacesTest, APlaceItemKeepsItsCardAndTheSideItOpensAt) {
    install(test_plugin_manifest("a.bar", {Permission::Ui}));
    struct Case {
        std::string side;
        CardSide kept;
    };
    const std::vector<Case> cases = {
        {"", CardSide::Below}, {"right", CardSide::Right}, {"left", CardSide::Left},
        {"above", CardSide::Above}, {"below", CardSide::Below}, {"Right", CardSide::Below},
    };
    for (const Case& c : cases) {
        put("a.bar", "note", "k", "With a card", PlainData(std::string("Card words")), c.side);
        const ZoneEntry& entry = zone_entries(*app).back();
        EXPECT_EQ(entry.card_side, c.kept) << "“" << c.side << "”";
        ASSERT_TRUE(entry.card);
        // The menu row made of it carries the card to the menu.
        const MenuEntry row = plugin_menu_row(entry, "note", PlainData(ValueMap{}));
        const auto& item = std::get<MenuItem>(row.entry);
        ASSERT_TRUE(item.card);
        EXPECT_EQ(item.card->side, c.kept);
    }
    EXPECT_EQ(zone_entries(*app).size(), 1u) << "one item per plugin, place and key";
    put("a.bar", "note", "k", "Without");
    EXPECT_FALSE(zone_entries(*app).back().card) << "a card is dropped with the item that had it";
    EXPECT_FALSE(std::get<MenuItem>(plugin_menu_row(zone_entries(*app).back(), "note", PlainData(ValueMap{})).entry).card);
}

TEST_F(PluginSurfacesTest, HeadingAndTrayButtonsCarryTheirItemsCards) {
    install(test_plugin_manifest("a.bar", {Permission::Ui}));
    put("a.bar", "header/notes", "tidy", "Tidy", PlainData(std::string("Heading card")), "right");
    put("a.bar", "header/notes", "bare", "Bare");
    put("a.bar", "tray", "stamp", "Stamp", PlainData(std::string("Tray card")), "above");
    const std::vector<PluginSectionAction> buttons = plugin_section_actions(zone_entries(*app), plugin_presence(*app), {});
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_TRUE(buttons[0].card);
    EXPECT_EQ(buttons[0].card->side, CardSide::Right);
    EXPECT_FALSE(buttons[1].card) << "a button without a card keeps its tooltip";
    const std::vector<TrayItem> tray = board_tray_items(*app);
    ASSERT_EQ(tray.size(), 1u);
    ASSERT_TRUE(tray[0].card);
    EXPECT_EQ(tray[0].card->side, CardSide::Above);
}

TEST_F(PluginSurfacesTest, ATitleBarItemsCardOpensOnTheSideItNames) {
    install(test_plugin_manifest("a.bar", {Permission::Ui}));
    (void)stand_in_script(plugin_table(*app), "a.bar");
    // A card that would not fit at the side named opens at the other: the right end's item has
    // room at its left, the left end's below.
    put("a.bar", "titlebar/right", "west", "West", PlainData(std::string("Card to the left")), "left");
    put("a.bar", "titlebar/left", "south", "South", PlainData(std::string("Card below")));
    run_frame();
    for (const auto& [side, words] : {std::pair{ZoneSide::Right, "Card to the left"}, std::pair{ZoneSide::Left, "Card below"}}) {
        const std::optional<ImRect> button = slot_rect(side, 0);
        ASSERT_TRUE(button) << words;
        // Rest on the button past the card's delay and let it slide in.
        for (int i = 0; i < 12; ++i) {
            h.advance(0.1);
            frame_at(button->GetCenter());
        }
        const std::optional<ImRect> card = h.painted_rect(words);
        ASSERT_TRUE(card) << words << " was not shown";
        if (side == ZoneSide::Right)
            EXPECT_LE(card->Max.x, button->Min.x) << "the card opens left of its button";
        else
            EXPECT_GE(card->Min.y, button->Max.y) << "the card opens below its button";
        frame_at(ImVec2(400, 400));
        h.advance(1.0);
        run_frame();
    }
}

// ---- a plugin's own files ----

struct OwnFilesTest : PluginSurfacesTest {
    std::filesystem::path files(const std::string& id) {
        return *app->config_home / "plugin-data" / id / "files";
    }
    const OpenNote* tab_of(const std::filesystem::path& path) {
        for (const OpenNote& note : app->notes)
            if (note.path == path) return &note;
        return nullptr;
    }
};

TEST_F(OwnFilesTest, APluginsOwnNoteOpensInATabMarkedAsItsAndNothingElseDoes) {
    install(test_plugin_manifest("a.files", {Permission::Ui}));
    install(test_plugin_manifest("b.blind", {}));
    const std::filesystem::path folder = files("a.files");
    testing_app::write_file(folder / "notes" / "Log.md", "# Log\n");
    testing_app::write_file(folder / "list.txt", "one\n");
    testing_app::write_file(folder / "picture.png", "not a note");
    testing_app::write_file(files("b.blind") / "Mine.md", "mine\n");
    testing_app::write_file(*app->config_home / "plugin-data" / "a.files" / "Outside.md", "outside\n");

    // Opened for editing, by its whole path and by its path inside the folder.
    ASSERT_TRUE(handle_host_request(*app, "a.files", req::OpenOwnFile{folder / "notes" / "Log.md"}, 1.0));
    const OpenNote* log = tab_of(folder / "notes" / "Log.md");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->owner_plugin, "a.files");
    EXPECT_EQ(log->title, "Log.md \u00b7 Plugin a.files");
    EXPECT_FALSE(log->read_only);
    ASSERT_TRUE(handle_host_request(*app, "a.files", req::ShowOwnFile{"list.txt"}, 1.0));
    const OpenNote* list = tab_of(folder / "list.txt");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->owner_plugin, "a.files");
    EXPECT_TRUE(list->read_only) << "shown only to read";

    const std::size_t open_before = app->notes.size();
    struct Refused {
        std::string plugin;
        std::filesystem::path path;
        const char* why;
    };
    const std::vector<Refused> refused = {
        {"a.files", folder / "picture.png", "not a note-kind file"},
        {"a.files", folder / ".." / "Outside.md", "walks out of the folder"},
        {"a.files", folder / "notes" / ".." / "notes" / "Log.md", "walks, though it ends inside"},
        {"a.files", "../Outside.md", "a relative walk out"},
        {"a.files", files("b.blind") / "Mine.md", "another plugin's file"},
        {"a.files", vault / "Welcome.md", "a vault note"},
        {"a.files", folder, "the folder itself"},
        {"b.blind", files("b.blind") / "Mine.md", "its own, without ui"},
    };
    for (const Refused& r : refused) {
        Result<void> handled = handle_host_request(*app, r.plugin, req::OpenOwnFile{r.path}, 1.0);
        ASSERT_FALSE(handled) << r.why;
        EXPECT_EQ(handled.error(), "It asked to open a file that isn't one of its own") << r.why;
    }
    EXPECT_EQ(app->notes.size(), open_before) << "no refused file opened";
    // A plugin with no valid id has no files folder: nothing happens and nothing is said.
    EXPECT_TRUE(handle_host_request(*app, "Not An Id", req::OpenOwnFile{folder / "list.txt"}, 1.0));
    EXPECT_EQ(app->notes.size(), open_before);
}

// ---- grants ----

TEST_F(PluginSurfacesTest, AChangedGrantTakesBackTheSubscriptionsItNoLongerAllows) {
    install(test_plugin_manifest("a.ear", {Permission::NotesRead, Permission::Keys, Permission::Ui}));
    StoodInScript ear = stand_in_script(plugin_table(*app), "a.ear");
    for (const char* event : {"note.*", "note.saved", "key.down", "theme.changed", "app.*"})
        ASSERT_TRUE(handle_host_request(*app, "a.ear", req::Hear{event}, 1.0));
    PluginTable& table = plugin_table(*app);
    const auto patterns = [&] { return table.events.inboxes["a.ear"].patterns; };
    ASSERT_EQ(patterns(), (std::set<std::string>{"app.*", "key.down", "note.*", "note.saved", "theme.changed"}));
    hand_over_grants(*app);
    (void)ear.take_messages();

    // notes.read is held back from it now: what needs it goes, the rest stays.
    table.grants.held_back["a.ear"].insert(Permission::NotesRead);
    table.grants_changed = true;
    table.places_changed = false;
    hand_over_grants(*app);
    EXPECT_EQ(patterns(), (std::set<std::string>{"key.down", "theme.changed"}));
    bool granted = false;
    for (const script::ScriptMessage& message : ear.take_messages())
        granted = granted || std::holds_alternative<script::msg::Grant>(message);
    EXPECT_TRUE(granted) << "the script was handed its new grant";
    EXPECT_TRUE(table.places_changed) << "its items are drawn again under the new grant";

    // Giving it back does not subscribe again: the script asks anew.
    table.grants.held_back.erase("a.ear");
    table.grants_changed = true;
    hand_over_grants(*app);
    EXPECT_EQ(patterns(), (std::set<std::string>{"key.down", "theme.changed"}));
    // Nothing changed since: the stage leaves the subscriptions alone.
    table.events.inboxes["a.ear"].patterns.insert("note.opened");
    hand_over_grants(*app);
    EXPECT_TRUE(patterns().contains("note.opened"));
}

}  // namespace
}  // namespace tavrik
