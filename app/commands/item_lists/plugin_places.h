#pragma once
// The sidebar's side of the places plugins put entries into: which entries join a section
// heading's, a section item's and a plugin button's menu, and what a plugin's section is told
// when something is dropped on it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/process/area_state/context_menu.h"
#include "app/process/vault_state/zone_entry.h"
#include "core/value/value.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/shell/sidebar/sidebar_action.h"
#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

struct App;

// What the menus ask of the plugins: whether one is held back in the open vault (its entries
// never show) and whether its script runs (it alone is told of clicks and drops).
struct PluginPresence {
    std::function<bool(std::string_view plugin)> held_back;
    std::function<bool(std::string_view plugin)> running;
    std::function<bool(std::string_view plugin)> reads_notes;  // holds notes.read
};
// The app's plugins as they stand: held back where the open vault keeps them out, running when
// their script runs.
PluginPresence plugin_presence(const App& app);
// What plugins put into places, in the order first put.
const std::vector<ZoneEntry>& zone_entries(const App& app);
// Adds an entry to a place, or replaces the one with its plugin, place and key where it stands.
void add_zone_entry(App& app, ZoneEntry entry);

// The entry's card, drawn from its plugin's view, at the side it asked; none without one.
std::optional<ItemCard> zone_entry_card(const ZoneEntry& entry);

// One entry as a menu row: its title, icon and card, and the plugin item of `place` handed
// `value` when picked.
MenuEntry plugin_menu_row(const ZoneEntry& entry, std::string_view place, PlainData value);

// The place key of a section's heading ("heading/notes", or "heading/own/{name}" for a
// plugin's section "{plugin}/{name}") and the plugin a plugin's section belongs to.
struct HeadingPlace {
    std::string key;
    std::optional<std::string> plugin;
};
HeadingPlace heading_place(std::string_view section);

// The buttons plugins put on section headings: on a plugin's section "{plugin}/{name}" its own
// plugin's items of "header/own/{name}", on "notes" and "tags" any plugin's items of
// "header/notes" and "header/tags"; items of plugins held back are left out. Each carries its
// plugin, its place and its key, in the order put.
std::vector<PluginSectionAction> plugin_section_actions(const std::vector<ZoneEntry>& entries,
                                                        const PluginPresence& plugins,
                                                        const std::vector<commands::PluginSection>& sections);

// The kept entries of `entries`, in order (a heading's also serve the menu zones "note",
// "file", "folder", "tag" and "new-note"), each a menu row whose action is the plugin item with
// the place key and `value` (a heading's: an empty object).
std::vector<MenuEntry> heading_menu_items(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                                          std::string_view place, const std::optional<std::string>& plugin,
                                          const PlainData& value = PlainData(ValueMap{}));
std::vector<MenuEntry> section_item_menu_items(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                                               std::string_view plugin, std::string_view place,
                                               const std::vector<std::string>& allowed_keys, std::string_view item);
std::vector<MenuEntry> button_menu_items(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                                         std::string_view plugin, std::string_view place);

// The items plugins put into one of the board's menu zones: "board" (the canvas), "board-card"
// or "board-arrow", in the order put.
using BoardMenuItems = std::vector<ZoneEntry>;
// Each item as a menu row showing its title and running its plugin's item for `target`, in
// order; items of plugins held back are left out.
std::vector<MenuEntry> plugin_menu_entries(const BoardMenuItems& items, const PluginPresence& plugins,
                                           std::string_view target);

// Appends `more` after `built`, with a separator between when both hold rows.
void append_plugin_items(std::vector<MenuEntry>& built, std::vector<MenuEntry> more);

// What a plugin's section is told of a drop: an object with "kind" and "item" for a section
// item, or "kind" (folder, note or file) and "path" for a vault item when the plugin reads
// notes; then "onto" and "place". None when nothing may be told.
std::optional<nlohmann::ordered_json> section_drop_payload(const std::optional<std::filesystem::path>& vault,
                                                   const commands::DraggedItem& dragged,
                                                   const std::optional<ItemDropTarget>& onto, bool reads_notes);

}  // namespace tavrik
