#include "app/commands/item_lists/place_entries.h"

#include <algorithm>
#include <string>

#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

PluginMenuItem menu_item(const ZoneEntry& entry, std::string_view place, const PlainData& value) {
    return PluginMenuItem{entry.plugin, std::string(place), plugin_menu_row(entry, place, value)};
}

bool held_back(const PluginPresence& plugins, std::string_view plugin) {
    return plugins.held_back && plugins.held_back(plugin);
}

}  // namespace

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

void show_plugin_menu_items(const App& app, std::string_view place, const PlainData& value,
                            std::vector<MenuEntry>& entries, const std::optional<std::string>& owner) {
    const PluginPresence plugins = plugin_presence(app);
    std::vector<ZoneEntry> chosen;
    std::vector<std::string> order;
    for (const ZoneEntry& entry : zone_entries(app)) {
        if (entry.place != place || (owner && entry.plugin != *owner) || plugins.held_back(entry.plugin)) continue;
        if (std::find(order.begin(), order.end(), entry.plugin) == order.end()) order.push_back(entry.plugin);
        chosen.push_back(entry);
    }
    std::vector<PluginMenuItem> contributed;
    for (const std::string& plugin : order)
        for (PluginMenuItem& item : zone_menu_items(chosen, plugin, place, value)) contributed.push_back(std::move(item));
    show_plugin_menu_items(contributed, place, [&app](std::string_view id) {
        return app.plugins ? plugin_display_name(*app.plugins, id) : std::string(id);
    }, entries);
}

}  // namespace tavrik
