#include "app/commands/item_lists/plugin_places.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/plugins/plugin_headers.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/plugin_zones.h"
#include "app/process/record/app.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"
#include "ui/views/view_parts/plugin_views.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {
namespace {

bool shown(const PluginPresence& plugins, const ZoneEntry& entry) {
    return !plugins.held_back || !plugins.held_back(entry.plugin);
}

}  // namespace

std::optional<ItemCard> zone_entry_card(const ZoneEntry& entry) {
    if (!entry.card) return std::nullopt;
    return ItemCard{[plugin = entry.plugin, card = entry.card](const KitContext& kit) {
                        show_plugin_part_readonly(kit, plugin, *card);
                    },
                    entry.card_side};
}

MenuEntry plugin_menu_row(const ZoneEntry& entry, std::string_view place, PlainData value) {
    MenuItem row;
    row.label = entry.title;
    row.icon = entry.icon;
    row.action = NoteAction(ItemAction(note_action::PluginItem{entry.plugin, std::string(place), entry.key, std::move(value)}));
    row.card = zone_entry_card(entry);
    return MenuEntry{std::move(row)};
}

PluginPresence plugin_presence(const App& app) {
    // The menus read the table as it stands; asking for a grant doesn't change the app.
    App& table_app = const_cast<App&>(app);
    PluginPresence presence;
    presence.held_back = [&table_app](std::string_view plugin) { return plugin_shut_out_here(table_app, plugin); };
    presence.running = [&app](std::string_view plugin) {
        return app.plugins && app.plugins->running_scripts.contains(plugin);
    };
    presence.reads_notes = [&table_app](std::string_view plugin) {
        return plugin_has_permission(table_app, plugin, Permission::NotesRead);
    };
    return presence;
}

const std::vector<ZoneEntry>& zone_entries(const App& app) {
    static const std::vector<ZoneEntry> none;
    return app.plugins ? app.plugins->place_items : none;
}

void add_zone_entry(App& app, ZoneEntry entry) {
    std::vector<ZoneEntry>& items = plugin_table(app).place_items;
    auto same = std::find_if(items.begin(), items.end(), [&](const ZoneEntry& e) {
        return e.plugin == entry.plugin && e.place == entry.place && e.key == entry.key;
    });
    if (same != items.end())
        *same = std::move(entry);
    else
        items.push_back(std::move(entry));
    plugin_table(app).places_changed = true;
}

HeadingPlace heading_place(std::string_view section) {
    const std::size_t slash = section.find('/');
    if (slash == std::string_view::npos) return {"heading/" + std::string(section), std::nullopt};
    return {"heading/own/" + std::string(section.substr(slash + 1)), std::string(section.substr(0, slash))};
}

std::vector<PluginSectionAction> plugin_section_actions(const std::vector<ZoneEntry>& entries,
                                                        const PluginPresence& plugins,
                                                        const std::vector<commands::PluginSection>& sections) {
    // Each "header/…" entry as a surface whose order is its place in `entries`.
    std::vector<PluginSurface> surfaces;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZoneEntry& e = entries[i];
        if (e.place.starts_with("header/"))
            surfaces.push_back({e.plugin, e.place, e.title, e.key, static_cast<std::int32_t>(i)});
    }
    const std::vector<HeaderEntry> headers = header_entries(surfaces);
    std::vector<std::string> headings = {"notes", "tags"};
    for (const commands::PluginSection& section : sections)
        if (section.id.find('/') != std::string::npos) headings.push_back(section.id);
    std::vector<PluginSectionAction> out;
    for (const std::string& heading : headings) {
        const bool own = heading.find('/') != std::string::npos;
        for (const HeaderEntry& header : headers) {
            // A plugin's section takes only its own plugin's "header/own/…" buttons.
            if (header.name != heading || (own && !header.key.starts_with("header/own/"))) continue;
            const ZoneEntry& entry = entries[static_cast<std::size_t>(header.order)];
            if (!shown(plugins, entry)) continue;
            out.push_back({heading, {entry.plugin, entry.place, entry.key}, entry.title,
                           resolve_plugin_icon(entry.plugin, entry.icon.value_or("plugin")), zone_entry_card(entry)});
        }
    }
    return out;
}

std::vector<MenuEntry> heading_menu_items(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                                          std::string_view place, const std::optional<std::string>& plugin,
                                          const PlainData& value) {
    std::vector<MenuEntry> out;
    for (const ZoneEntry& entry : entries) {
        if (entry.place != place || (plugin && entry.plugin != *plugin) || !shown(plugins, entry)) continue;
        out.push_back(plugin_menu_row(entry, place, value));
    }
    return out;
}

std::vector<MenuEntry> plugin_menu_entries(const BoardMenuItems& items, const PluginPresence& plugins,
                                           std::string_view target) {
    std::vector<MenuEntry> out;
    for (const ZoneEntry& item : items) {
        if (shown(plugins, item)) out.push_back(plugin_menu_row(item, item.place, std::string(target)));
    }
    return out;
}

std::vector<MenuEntry> section_item_menu_items(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                                               std::string_view plugin, std::string_view place,
                                               const std::vector<std::string>& allowed_keys, std::string_view item) {
    std::vector<MenuEntry> out;
    // An item that lists no keys takes every entry of the section's plugin.
    const std::optional<std::vector<std::string>> keys =
        allowed_keys.empty() ? std::nullopt : std::optional<std::vector<std::string>>(allowed_keys);
    for (const ZoneEntry& entry : entries) {
        if (!menu_item_applies({entry.plugin, entry.place, entry.key}, plugin, place, keys, !shown(plugins, entry)))
            continue;
        out.push_back(plugin_menu_row(entry, place, std::string(item)));
    }
    return out;
}

std::vector<MenuEntry> button_menu_items(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                                         std::string_view plugin, std::string_view place) {
    std::vector<MenuEntry> out;
    for (const ZoneEntry& entry : entries) {
        if (entry.plugin != plugin || entry.place != place || !shown(plugins, entry)) continue;
        out.push_back(plugin_menu_row(entry, place, PlainData(ValueMap{})));
    }
    return out;
}

void append_plugin_items(std::vector<MenuEntry>& built, std::vector<MenuEntry> more) {
    if (more.empty()) return;
    if (!built.empty()) built.push_back(MenuEntry{MenuSeparator{}});
    for (MenuEntry& e : more) built.push_back(std::move(e));
}

std::optional<nlohmann::ordered_json> section_drop_payload(const std::optional<std::filesystem::path>& vault,
                                                   const commands::DraggedItem& dragged,
                                                   const std::optional<ItemDropTarget>& onto, bool reads_notes) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (const auto* item = std::get_if<commands::DraggedSectionItem>(&dragged)) {
        out["kind"] = "item";
        out["item"] = item->item_key;
    } else if (const auto* tree = std::get_if<commands::DraggedTreeItem>(&dragged)) {
        if (!vault || !reads_notes) return std::nullopt;
        std::optional<std::string> inside = vault_path_of(*vault, std::filesystem::path(tree->path));
        if (!inside) return std::nullopt;
        out["kind"] = tree->folder ? "folder" : is_note_path(*inside) ? "note" : "file";
        out["path"] = *inside;
    }
    if (onto) out["onto"] = onto->item;
    const ItemDropPosition where = onto ? onto->position : ItemDropPosition::Into;
    out["place"] = where == ItemDropPosition::Before ? "before" : where == ItemDropPosition::After ? "after" : "into";
    return out;
}

}  // namespace tavrik
