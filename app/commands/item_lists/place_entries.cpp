#include "app/commands/item_lists/place_entries.h"

#include <string>

#include "plugin/manifest/permission.h"

namespace tavrik {
namespace {

PluginMenuItem menu_item(const ZoneEntry& entry, std::string_view place, const PlainData& value) {
    return PluginMenuItem{entry.plugin, std::string(place), plugin_menu_row(entry, place, value)};
}

bool held_back(const PluginPresence& plugins, std::string_view plugin) {
    return plugins.held_back && plugins.held_back(plugin);
}

}  // namespace

bool plugin_held_back(const std::vector<EffectiveGrant>& loaded, std::string_view plugin) {
    for (const EffectiveGrant& grant : loaded) {
        if (grant.id != plugin) continue;
        for (Permission p : {Permission::NotesRead, Permission::Editor}) {
            if (grant.permissions.contains(p) && grant.withheld.contains(p)) return true;
        }
        return false;
    }
    return false;
}

PlainData own_zone_entries(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                           std::string_view asking, std::string_view place) {
    const std::string key = "zone/" + std::string(asking) + "/" + std::string(place);
    ValueList out;
    for (const ZoneEntry& entry : entries) {
        if (entry.place != key || held_back(plugins, entry.plugin)) continue;
        ValueMap item;
        item.emplace("plugin", entry.plugin);
        item.emplace("key", entry.key);
        item.emplace("title", entry.title);
        item.emplace("icon", entry.icon.value_or(std::string()));
        if (entry.icon_colour) item.emplace("icon_color", *entry.icon_colour);
        out.push_back(std::move(item));
    }
    return out;
}

PlainData own_zone_entries(const App& app, std::string_view asking, std::string_view place) {
    return own_zone_entries(zone_entries(app), plugin_presence(app), asking, place);
}

std::vector<PluginMenuItem> tray_button_menu_items(const std::vector<ZoneEntry>& entries, const PluginPresence& plugins,
                                                   std::string_view tray, std::string_view plugin,
                                                   std::string_view button, const PlainData& value) {
    std::vector<PluginMenuItem> out;
    if (held_back(plugins, plugin)) return out;
    const std::string key = "button/" + std::string(tray) + "/" + std::string(button);
    for (const ZoneEntry& entry : entries) {
        if (entry.plugin == plugin && entry.place == key) out.push_back(menu_item(entry, key, value));
    }
    return out;
}

std::vector<PluginMenuItem> tray_button_menu_items(const App& app, std::string_view tray, std::string_view plugin,
                                                   std::string_view button, const PlainData& value) {
    return tray_button_menu_items(zone_entries(app), plugin_presence(app), tray, plugin, button, value);
}

std::vector<PluginMenuItem> zone_menu_items(const std::vector<ZoneEntry>& menu_entries, std::string_view plugin,
                                            std::string_view place, const PlainData& value) {
    std::vector<PluginMenuItem> out;
    for (const ZoneEntry& entry : menu_entries) {
        if (entry.plugin == plugin) out.push_back(menu_item(entry, place, value));
    }
    return out;
}

}  // namespace tavrik
