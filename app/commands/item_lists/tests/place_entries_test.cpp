// Picking plugins' entries for their own places, tray buttons and built-in menus, with held-back
// plugins left out.
#include "app/commands/item_lists/place_entries.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrik {
namespace {

ZoneEntry entry(std::string plugin, std::string key, std::string place, std::optional<std::string> colour = std::nullopt) {
    return ZoneEntry{plugin, key, "Title " + key, place, colour, "star"};
}

PluginPresence holding_back(std::set<std::string, std::less<>> held) {
    PluginPresence p;
    p.held_back = [held](std::string_view plugin) { return held.contains(plugin); };
    return p;
}

// A text value as it is, an object as "{}" (what these menus hand their items).
std::string shown_value(const PlainData& value) {
    if (const std::string* text = value.as_text()) return *text;
    return value.as_map() && value.as_map()->empty() ? "{}" : "?";
}

std::vector<std::string> keys(const std::vector<PluginMenuItem>& items) {
    std::vector<std::string> out;
    for (const PluginMenuItem& item : items) {
        const auto& row = std::get<MenuItem>(item.entry.entry);
        const auto& action = std::get<note_action::PluginItem>(std::get<ItemAction>(row.action));
        EXPECT_EQ(action.plugin, item.plugin_id);
        EXPECT_EQ(action.place, item.zone);
        EXPECT_EQ(row.label, "Title " + action.key);
        out.push_back(item.plugin_id + ":" + action.key + "@" + item.zone + ">" + shown_value(action.value));
    }
    return out;
}

TEST(PlaceEntries, HeldBackWhenTheGrantBothGivesAndWithholdsNotesOrEditor) {
    auto grant = [](std::string id, std::vector<Permission> given, std::vector<Permission> withheld) {
        EffectiveGrant g;
        g.id = id;
        for (Permission p : given) g.permissions.insert(p);
        for (Permission p : withheld) g.withheld.insert(p);
        return g;
    };
    const std::vector<EffectiveGrant> loaded = {
        grant("reader", {Permission::NotesRead}, {Permission::NotesRead}),
        grant("editor", {Permission::Editor, Permission::Ui}, {Permission::Editor}),
        grant("let-in", {Permission::NotesRead}, {}),
        grant("other", {Permission::Net}, {Permission::Net}),
        // Withheld without being granted: nothing to hold back.
        grant("odd", {Permission::Ui}, {Permission::NotesRead}),
    };
    struct Case { const char* plugin; bool held; };
    for (Case c : {Case{"reader", true}, Case{"editor", true}, Case{"let-in", false}, Case{"other", false},
                   Case{"odd", false}, Case{"not-loaded", false}}) {
        EXPECT_EQ(plugin_held_back(loaded, c.plugin), c.held) << c.plugin;
    }
}

TEST(PlaceEntries, OwnPlaceListsEveryPluginsEntriesExactlyThereAsData) {
    const std::vector<ZoneEntry> entries = {
        entry("kanban", "a", "zone/kanban/lanes", "#ff0000"),
        entry("helper", "b", "zone/kanban/lanes"),
        entry("hidden", "c", "zone/kanban/lanes"),
        entry("kanban", "d", "zone/kanban/Lanes"),   // other letter case: another place
        entry("kanban", "e", "zone/kanban/lanes2"),
        entry("kanban", "f", "editor"),
    };
    const PlainData got = own_zone_entries(entries, holding_back({"hidden"}), "kanban", "lanes");
    ValueMap first{{"plugin", "kanban"}, {"key", "a"}, {"title", "Title a"}, {"icon", "star"}, {"icon_color", "#ff0000"}};
    // No colour: no "icon_color" key at all.
    ValueMap second{{"plugin", "helper"}, {"key", "b"}, {"title", "Title b"}, {"icon", "star"}};
    EXPECT_EQ(got, PlainData(ValueList{first, second}));
    EXPECT_EQ(own_zone_entries(entries, holding_back({}), "kanban", "LANES"), PlainData(ValueList{}));
    // Let in again, the held-back plugin's entry shows again.
    EXPECT_EQ(own_zone_entries(entries, holding_back({}), "kanban", "lanes").as_list()->size(), 3u);
}

TEST(PlaceEntries, TrayButtonMenuHoldsOnlyTheButtonsPluginInThatTray) {
    const std::vector<ZoneEntry> entries = {
        entry("kanban", "sort", "button/tray/tools"),
        entry("helper", "sneak", "button/tray/tools"),
        entry("kanban", "draw", "button/drawing-tray/tools"),
        entry("kanban", "wipe", "button/tray/tools"),
    };
    const PluginPresence none = holding_back({});
    EXPECT_EQ(keys(tray_button_menu_items(entries, none, "tray", "kanban", "tools", "Board.canvas")),
              (std::vector<std::string>{"kanban:sort@button/tray/tools>Board.canvas",
                                        "kanban:wipe@button/tray/tools>Board.canvas"}));
    EXPECT_EQ(keys(tray_button_menu_items(entries, none, "drawing-tray", "kanban", "tools", "")),
              (std::vector<std::string>{"kanban:draw@button/drawing-tray/tools>"}));
    EXPECT_TRUE(tray_button_menu_items(entries, none, "tray", "kanban", "other", "").empty());
    EXPECT_TRUE(tray_button_menu_items(entries, holding_back({"kanban"}), "tray", "kanban", "tools", "").empty());
}

TEST(PlaceEntries, BuiltInMenuTakesOnePluginsEntriesInOrder) {
    const std::vector<ZoneEntry> menu = {entry("a", "1", "editor"), entry("b", "2", "editor"), entry("a", "3", "editor")};
    EXPECT_EQ(keys(zone_menu_items(menu, "a", "editor", "Note.md")),
              (std::vector<std::string>{"a:1@editor>Note.md", "a:3@editor>Note.md"}));
    EXPECT_EQ(keys(zone_menu_items(menu, "b", "editor", "")), (std::vector<std::string>{"b:2@editor>"}));
    EXPECT_TRUE(zone_menu_items(menu, "c", "editor", "").empty());
}

TEST(PlaceEntries, BoardMenuItemsBecomeRowsThatRunTheirPluginsItem) {
    const BoardMenuItems items = {entry("ann.cards", "pin", "board-card"), entry("bob.held", "x", "board-card"),
                                  entry("ann.cards", "unpin", "board-card")};
    const std::vector<MenuEntry> rows = plugin_menu_entries(items, holding_back({"bob.held"}), "Map.canvas#^c1");
    std::vector<std::string> shown;
    for (const MenuEntry& e : rows) {
        const auto& row = std::get<MenuItem>(e.entry);
        const auto& action = std::get<note_action::PluginItem>(std::get<ItemAction>(row.action));
        EXPECT_EQ(row.label, "Title " + action.key);
        EXPECT_EQ(row.icon, std::optional<std::string>("star"));
        shown.push_back(action.plugin + ":" + action.key + "@" + action.place + ">" + shown_value(action.value));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"ann.cards:pin@board-card>Map.canvas#^c1",
                                               "ann.cards:unpin@board-card>Map.canvas#^c1"}));
    EXPECT_TRUE(plugin_menu_entries({}, holding_back({}), "Map.canvas").empty());
}

}  // namespace
}  // namespace tavrik
