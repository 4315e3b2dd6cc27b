#include "app/frame/stages/grants_stage.h"

#include <string>
#include <vector>

#include "app/plugins/plugin_delivery.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/script_start.h"
#include "app/process/record/app.h"
#include "plugin/events/event_hub.h"

namespace tavrik {

void prune_plugin_subscriptions(App& app, std::string_view plugin) {
    PluginTable& table = plugin_table(app);
    const PluginManifest* manifest = find_loaded_plugin(table, plugin);
    if (!manifest) return;
    (void)prune_subscriptions(table.events, std::string(plugin), held_permissions(effective_grant(app, *manifest)));
}

void hand_over_grants(App& app) {
    PluginTable& table = plugin_table(app);
    if (!table.grants_changed) return;
    table.grants_changed = false;
    hand_plugins_their_grants(app);
    std::vector<std::string> running;
    for (const auto& [id, script] : table.running_scripts) running.push_back(id);
    for (const std::string& id : running) {
        const PluginManifest* manifest = find_loaded_plugin(table, id);
        if (!manifest || !effective_grant(app, *manifest)) continue;
        prune_plugin_subscriptions(app, id);
        // What the plugin put into places is drawn again under its new grant.
        table.places_changed = true;
    }
}

}  // namespace tavrik
