#pragma once
// Plugins and the sealed-vault steps the shell calls, for subsystems this build does not have:
// each does nothing visible and logs once that it is not in this build.

#include <string_view>

namespace tavrik {

struct App;

// Reads the plugins folder, grants and vault allowances.
void refresh_plugins(App& app);
void apply_plugin_looks(App& app);
// Starts each allowed plugin's script.
void start_plugin_scripts(App& app);
// Sends "app.ready".
void emit_app_ready(App& app);
// Sends a named event with its payload to the plugins that listen, and to the App's
// `event_observer` when one is set (what plugins would hear, in order).
void emit_event(App& app, std::string_view name, std::string_view payload = {});
// Hands each running plugin its events and handles their requests.
void pump_scripts(App& app, double now);
// The quit sequence's first two steps.
void tell_plugins_unloading(App& app);
void stop_plugin_scripts(App& app);

}  // namespace tavrik
