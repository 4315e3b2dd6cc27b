#include "app/frame/stages/plugin_rows_stage.h"

#include <algorithm>

#include "app/commands/item_lists/plugin_places.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/stages/file_kinds.h"
#include "app/frame/stages/region_data.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

bool same_facts(const SidebarPluginRows& rows, const App& app) {
    const PluginTable& table = *app.plugins;
    if (!rows.built || table.places_changed || rows.generation != table.generation || rows.vault != app.vault_path ||
        rows.open_with != app.settings.open_with)
        return false;
    if (!std::equal(rows.running.begin(), rows.running.end(), table.running_scripts.begin(), table.running_scripts.end(),
                    [](const std::string& id, const auto& running) { return id == running.first; }))
        return false;
    return std::equal(rows.sections.begin(), rows.sections.end(), table.sidebar_sections.begin(),
                      table.sidebar_sections.end(),
                      [](const std::string& id, const commands::PluginSection& s) { return id == s.id; });
}

}  // namespace

void refresh_sidebar_plugin_rows(App& app) {
    if (app.sidebar_shown) refresh_sidebar_plugin_rows(app, regions_state(app).plugin_rows);
}

void refresh_sidebar_plugin_rows(App& app, SidebarPluginRows& rows) {
    if (!app.plugins) {
        if (rows.built) rows = SidebarPluginRows{};
        return;
    }
    if (same_facts(rows, app)) return;
    PluginTable& table = *app.plugins;
    table.places_changed = false;
    rows.section_actions = plugin_section_actions(zone_entries(app), plugin_presence(app), table.sidebar_sections);
    // The item cards name the chosen opener by its own label.
    const std::vector<OpenerGroup> groups = file_kind_class(open_with_groups(table.installed_plugins, table.grants));
    rows.openers.clear();
    for (const auto& [kind, chosen] : chosen_openers(groups, app.settings.open_with)) {
        for (const OpenerGroup& group : groups) {
            if (group.key != kind) continue;
            for (const OpenerOption& option : group.options)
                if (option.value == chosen && !rows.openers.contains(kind)) rows.openers.emplace(kind, option.label);
        }
    }
    rows.built = true;
    rows.generation = table.generation;
    rows.vault = app.vault_path;
    rows.running.clear();
    for (const auto& [id, running] : table.running_scripts) rows.running.push_back(id);
    rows.sections.clear();
    for (const commands::PluginSection& s : table.sidebar_sections) rows.sections.push_back(s.id);
    rows.open_with = app.settings.open_with;
    ++rows.builds;
}

}  // namespace tavrik
