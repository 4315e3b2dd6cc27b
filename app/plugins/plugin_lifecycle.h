#pragma once
// The plugins' part in the application's life: reading the installed plugins, starting their
// scripts, handing them events each frame and stopping them at quit.

#include <string_view>

namespace tavrik {

struct App;

// Reads the plugins folder, grants and vault allowances.
void refresh_plugins(App& app);
// Puts the active plugins' looks in place: spelling, math macros, syntax kinds, languages,
// icons and drawing stamps (app/frame/plugin_bridge/plugin_looks.h).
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
