#include "app/plugins/plugin_zones.h"

#include <algorithm>

#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/script_start.h"
#include "app/process/record/app.h"
#include "plugin/events/event_hub.h"

namespace tavrik {
namespace {

struct ZoneOfPlace {
    std::string owner;
    std::string key;
};

std::optional<ZoneOfPlace> zone_of_place(std::string_view place) {
    if (!place.starts_with("zone/")) return std::nullopt;
    place.remove_prefix(5);
    const std::size_t slash = place.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return ZoneOfPlace{std::string(place.substr(0, slash)), std::string(place.substr(slash + 1))};
}

// The zone's owner hears "zone.changed" when it listens for it.
void tell_zone_owner(App& app, std::string_view place) {
    std::optional<ZoneOfPlace> zone = zone_of_place(place);
    if (!zone || zone->owner.empty()) return;
    PluginEvent changed;
    changed.kind = PluginEventKind::ZoneChanged;
    changed.texts = {zone->owner + "/" + zone->key};
    post_event_to_plugin(plugin_table(app).events, zone->owner, std::move(changed));
}

}  // namespace

std::string zone_place(std::string_view owner, std::string_view key) {
    return "zone/" + std::string(owner) + "/" + std::string(key);
}

void open_plugin_zone(App& app, std::string_view plugin, const script::req::OpenZone& zone) {
    if (!plugin_has_permission(app, plugin, Permission::Ui)) return;
    PluginTable& table = plugin_table(app);
    for (PluginZone& open : table.plugin_zones) {
        if (open.plugin == plugin && open.key == zone.name) {
            open.title = zone.title;
            return;
        }
    }
    table.plugin_zones.push_back({std::string(plugin), zone.name, zone.title});
}

void close_plugin_zone(App& app, std::string_view plugin, std::string_view key) {
    PluginTable& table = plugin_table(app);
    std::erase_if(table.plugin_zones, [&](const PluginZone& z) { return z.plugin == plugin && z.key == key; });
    const std::string place = zone_place(plugin, key);
    if (std::erase_if(table.place_items, [&](const ZoneEntry& e) { return e.place == place; }) > 0)
        table.places_changed = true;
}

void run_zone_entry(App& app, std::string_view owner, const script::req::RunZoneEntry& run) {
    PluginTable& table = plugin_table(app);
    const std::string place = zone_place(owner, run.place);
    const bool put = std::any_of(table.place_items.begin(), table.place_items.end(), [&](const ZoneEntry& e) {
        return e.place == place && e.plugin == run.plugin && e.key == run.key;
    });
    auto running = table.running_scripts.find(run.plugin);
    if (!put || running == table.running_scripts.end()) return;
    script::send_place_run(running->second.handle, place, run.key, PlainData(ValueMap{}));
}

Result<void> put_place_item(App& app, std::string_view plugin, const script::req::PutPlaceItem& entry) {
    if (!plugin_has_permission(app, plugin, Permission::Ui)) return {};
    PluginTable& table = plugin_table(app);
    ZoneEntry item{std::string(plugin), entry.key, entry.title, entry.place, entry.icon_color,
                   entry.icon ? entry.icon : std::optional<std::string>("plugin")};
    if (entry.card) {
        std::size_t counter = 0;
        item.card = std::make_shared<const ViewPart>(parse_view_part(*entry.card, 0, counter));
    }
    item.card_side = place_card_side(entry.card_side);
    auto same = std::find_if(table.place_items.begin(), table.place_items.end(), [&](const ZoneEntry& e) {
        return e.plugin == plugin && e.place == entry.place && e.key == entry.key;
    });
    if (same != table.place_items.end())
        *same = std::move(item);
    else
        table.place_items.push_back(std::move(item));
    table.places_changed = true;
    tell_zone_owner(app, entry.place);

    std::optional<ZoneOfPlace> zone = zone_of_place(entry.place);
    if (!zone) return {};
    std::string opens;
    for (const PluginZone& open : table.plugin_zones) {
        if (open.plugin != zone->owner) continue;
        if (open.key == zone->key) return {};
        if (!opens.empty()) opens += ", ";
        opens += "“" + open.title + "” (" + open.plugin + "/" + open.key + ")";
    }
    if (opens.empty())
        return make_error(zone->owner + " opens no places for other plugins, so nothing will show in " + zone->owner +
                          "/" + zone->key);
    return make_error(zone->owner + " has no place called " + zone->key + "; it opens " + opens);
}

CardSide place_card_side(std::string_view side) {
    if (side == "right") return CardSide::Right;
    if (side == "left") return CardSide::Left;
    if (side == "above") return CardSide::Above;
    return CardSide::Below;
}

void remove_place_item(App& app, std::string_view plugin, std::string_view place, std::string_view key) {
    PluginTable& table = plugin_table(app);
    std::erase_if(table.place_items,
                  [&](const ZoneEntry& e) { return e.plugin == plugin && e.place == place && e.key == key; });
    table.places_changed = true;
    tell_zone_owner(app, place);
}

void forget_place_items(App& app, std::string_view plugin) {
    PluginTable& table = plugin_table(app);
    if (std::erase_if(table.place_items, [&](const ZoneEntry& e) { return e.plugin == plugin; }) > 0)
        table.places_changed = true;
}

Result<void> run_place_item(App& app, std::string_view plugin, std::string_view place, std::string_view key,
                            PlainData value) {
    PluginTable& table = plugin_table(app);
    auto running = table.running_scripts.find(plugin);
    if (running == table.running_scripts.end())
        return make_error(plugin_display_name(table, plugin) + " isn't running");
    script::send_place_run(running->second.handle, std::string(place), std::string(key), std::move(value));
    return {};
}

bool plugin_shut_out_here(App& app, std::string_view plugin) {
    const PluginManifest* manifest = find_loaded_plugin(plugin_table(app), plugin);
    if (!manifest) return false;
    std::optional<EffectiveGrant> grant = effective_grant(app, *manifest);
    if (!grant) return false;
    grant->id = std::string(plugin);
    return plugin_held_back({*grant}, plugin);
}

}  // namespace tavrik
