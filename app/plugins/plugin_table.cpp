#include "app/plugins/plugin_table.h"

#include "app/process/record/app.h"

namespace tavrik {

PluginTable& plugin_table(App& app) {
    if (!app.plugins) app.plugins = std::make_shared<PluginTable>();
    return *app.plugins;
}

const InstalledPlugin* find_installed_plugin(const PluginTable& table, std::string_view id) {
    for (const InstalledPlugin& plugin : table.installed_plugins) {
        const auto* manifest = std::get_if<PluginManifest>(&plugin.loaded);
        if (manifest && manifest->id == id) return &plugin;
    }
    return nullptr;
}

const PluginManifest* find_loaded_plugin(const PluginTable& table, std::string_view id) {
    const InstalledPlugin* plugin = find_installed_plugin(table, id);
    return plugin ? &std::get<PluginManifest>(plugin->loaded) : nullptr;
}

std::string plugin_display_name(const PluginTable& table, std::string_view id) {
    const PluginManifest* manifest = find_loaded_plugin(table, id);
    return manifest ? manifest->name : std::string(id);
}

void plugin_log(App& app, std::string_view plugin, int level, std::string_view text) {
    PluginTable& table = plugin_table(app);
    if (table.log_observer) table.log_observer(plugin, level, text);
    log_from_plugin(table.logs, plugin, level, text);
}

}  // namespace tavrik
