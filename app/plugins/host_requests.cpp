#include "app/plugins/host_requests.h"

#include <string>

#include "app/process/record/app.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/views/view_requests.h"

namespace tavrik {

Result<void> handle_host_request(App& app, std::string_view plugin, const script::HostRequest& request, double now) {
    PluginHost& host = *app.dialog_hosts.plugins;
    if (handle_view_request(app, plugin, request)) return {};
    if (std::holds_alternative<script::req::OpenDialog>(request)) {
        if (plugin_dialog_count(app.plugin_dialogs, plugin) >= kPluginDialogsWaiting)
            return make_error(std::string("It already has ") + std::to_string(kPluginDialogsWaiting) +
                              " dialogs waiting");
        if (!host.holds(app, plugin, Permission::Ui)) return make_error(std::string("It may not show dialogs"));
    }
    return host.carry_out_request(app, plugin, request, now);
}

Result<void> stop_plugin(App& app, std::string_view plugin) { return app.dialog_hosts.plugins->stop_plugin(app, plugin); }

Result<void> load_plugin_stamps(App& app, const InstalledPlugin& plugin) {
    return app.dialog_hosts.plugins->load_plugin_stamps(app, plugin);
}

}  // namespace tavrik
