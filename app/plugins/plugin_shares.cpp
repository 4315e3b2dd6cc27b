#include "app/plugins/plugin_shares.h"

#include "app/plugins/plugin_queries.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"

namespace tavrik {

std::size_t share_with_plugins(App& app, std::string_view plugin, std::string_view name, const PlainData& value) {
    if (!plugin_has_permission(app, plugin, Permission::PluginsShare)) return 0;
    PluginTable& table = plugin_table(app);
    auto holds_hear = [&](std::string_view candidate) {
        return plugin_has_permission(app, candidate, Permission::PluginsHear);
    };
    std::vector<std::string> running;
    for (const auto& entry : table.running_scripts) running.push_back(entry.first);
    std::size_t reached = 0;
    for (const std::string& id : plugins_hearing(plugin, running, table.installed_plugins, holds_hear)) {
        auto it = table.running_scripts.find(id);
        if (it == table.running_scripts.end()) continue;
        script::send_heard(it->second.handle, std::string(plugin), std::string(name), value);
        ++reached;
    }
    return reached;
}

}  // namespace tavrik
