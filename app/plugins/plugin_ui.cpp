#include "app/plugins/plugin_ui.h"

#include <algorithm>

#include "app/plugins/plugin_delivery.h"
#include "app/plugins/plugin_diagrams.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_templates.h"
#include "app/plugins/plugin_surfaces.h"
#include "app/plugins/plugin_zones.h"
#include "app/plugins/script_start.h"
#include "app/process/record/app.h"

namespace tavrik {

void forget_plugin_ui(App& app, std::string_view plugin) {
    remove_plugin_commands(app.registry, plugin);
    forget_plugin_dialogs(app.plugin_dialogs, plugin);
    forget_status_items(app.status_bar_items, plugin);
    if (app.plugins) forget_plugin_tools(app.plugins->formatting_bar_items, plugin);
    forget_place_items(app, plugin);
    forget_template_names(app, plugin);
    forget_plugin_surfaces(app, plugin);
    PluginTable& table = plugin_table(app);
    std::erase_if(table.board_card_kinds, [&](const BoardCardKind& k) { return k.plugin == plugin; });
    std::erase_if(table.vault_cards, [&](const VaultCard& c) { return c.plugin == plugin; });
    if (table.key_taker && *table.key_taker == plugin) table.key_taker.reset();
    std::erase(table.title_plugins, std::string(plugin));
    if (auto inbox = table.events.inboxes.find(std::string(plugin)); inbox != table.events.inboxes.end())
        inbox->second.patterns.clear();
}

void forget_plugin_contributions(App& app, const PluginManifest& manifest) {
    forget_plugin_ui(app, manifest.id);
    forget_plugin_block_languages(app, manifest.id);
}

bool plugin_has_permission(App& app, std::string_view plugin, Permission permission) {
    const PluginManifest* manifest = find_loaded_plugin(plugin_table(app), plugin);
    return manifest && holds_permission(effective_grant(app, *manifest), permission);
}

}  // namespace tavrik
