#pragma once
// The plugins' part in the application's life: reading the installed plugins, starting their
// scripts, handing them events each frame and stopping them at quit.

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/plugins/app_event.h"
#include "plugin/installed_plugins.h"

namespace tavrik {

struct App;

// Reads the plugins folder, grants and vault allowances again; a preview's plugins take the
// place of installed ones with their ids, granted in memory what they ask less what a preview
// holds back. The keychain forgets what it cached for plugins whose folders came, went or
// changed, and the settings window's plugin pages are brought up to date.
void refresh_plugins(App& app);
// Reads the plugins folder again, as refresh_plugins does, when one of its plugin folders came,
// went or changed since the last read (installed or removed from the command line), once the
// change is a second old; true when it did. A preview keeps what it was started with.
bool follow_plugins_folder(App& app);
// The folders a preview was started with, each read as an installed plugin.
std::vector<InstalledPlugin> read_preview_plugins(const std::vector<std::filesystem::path>& folders);
// Puts the active plugins' looks in place: spelling, math macros, syntax kinds, languages,
// icons and drawing stamps (app/frame/plugin_bridge/plugin_looks.h).
void apply_plugin_looks(App& app);
// Starts each allowed plugin's script.
void start_plugin_scripts(App& app);
// The command a notice's Review runs, followed by the plugin's id: its approval prompt.
inline constexpr std::string_view kReviewPluginCommand = "plugin.review.";
// A notice with Review for each installed plugin that waits for the person to allow it (one
// installed from the command line, or an update that asks for more); at start.
void tell_waiting_plugins(App& app);
// The command line installed this plugin while the window runs: the plugins are read again
// at once and, when it waits for the person to allow it, a notice names it with Review.
void tell_installed_plugin(App& app, std::string_view plugin_id);
// Sends "app.ready".
void emit_app_ready(App& app);
// Shows the event to the App's `event_observer` when one is set (what plugins would hear, in
// order), then hands it to the hub when some plugin or listener hears its name; otherwise it
// is dropped before its payload is converted.
void emit_event(App& app, AppEvent event);
// Hands each running plugin its events and handles their requests.
void pump_scripts(App& app, double now);
// The quit sequence's first two steps.
void tell_plugins_unloading(App& app);
void stop_plugin_scripts(App& app);

}  // namespace tavrik
