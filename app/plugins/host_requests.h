#pragma once
// The plugin bridge's handling of one plugin at a time: a script's requests, stopping a plugin
// and the drawing stamps it brings. The bridge keeps its own rules here (how many dialogs a
// plugin may have waiting, which need the `ui` grant) and hands the work to the plugin host
// (`app/process/area_state/dialog_hosts.h`), whose stand-in says plugins are not in this build.

#include <string_view>

#include "script/runtime/host_request.h"
#include "shared/result.h"

namespace tavrik {

struct App;
struct InstalledPlugin;

// One request of a plugin's script. A dialog opens only while the plugin has fewer than three
// waiting and holds `ui`; an error says why a request was not carried out.
Result<void> handle_host_request(App& app, std::string_view plugin, const script::HostRequest& request, double now);
// Stops one plugin's script after handing it "plugin.unloading".
Result<void> stop_plugin(App& app, std::string_view plugin);
// Reads the drawing libraries a plugin names into the drawing editor's stamps.
Result<void> load_plugin_stamps(App& app, const InstalledPlugin& plugin);

}  // namespace tavrik
