#pragma once
// The application's handling of a plugin script's requests, one at a time in the order they
// came: asks are answered; logs, notices, commands and their shortcuts, subscriptions, links,
// the plugin's own files, side panels and tab views, zones and place items and status items are
// carried out here; sidebar sections, tool items, icons and templates go to the
// plugin host (`app/process/area_state/dialog_hosts.h`), whose stand-in answers that they are
// not in this build. A request the plugin lacks the permission for is dropped. The handling
// reaches notes and tabs, so it is defined with the frame's plugin bridge (app/frame/plugin_bridge/).

#include <string_view>

#include "script/runtime/host_request.h"
#include "shared/result.h"

namespace tavrik {

struct App;

// One request of a plugin's script. A dialog opens only while the plugin has fewer than three
// waiting and holds `ui`; an error (for the plugin's log) says why a request was not carried out.
Result<void> handle_host_request(App& app, std::string_view plugin, const script::HostRequest& request, double now);
// Stops one plugin's script after handing it "plugin.unloading"; nothing when it isn't running.
Result<void> stop_plugin(App& app, std::string_view plugin);

}  // namespace tavrik
