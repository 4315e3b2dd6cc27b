#pragma once
// Starting and stopping plugin scripts: what a plugin may do in the open vault, the events a
// start and a stop queue, and the script thread itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "plugin/events/event_hub.h"
#include "plugin/grants.h"
#include "plugin/manifest/plugin_manifest.h"
#include "shared/result.h"

namespace tavrik {

struct App;

// The plugin's grant, with what the open vault keeps from plugins held back: a vault that is
// not a plain folder keeps notes, files, the editor, keys and the clipboard unless its head
// lets plugins in or vaults.toml lets this plugin into it. None when the plugin has no grant or
// it is turned off.
std::optional<EffectiveGrant> effective_grant(App& app, const PluginManifest& manifest);
// What wakes the window for the plugins, at most once per kPluginFrameGap (the table's pacer,
// made with the first call); nothing without a window to wake.
std::function<void()> plugin_wake_poker(App& app);
void wake_for_plugins(App& app);
// The manifests of the installed plugins that loaded and have an effective grant, in order.
std::vector<PluginManifest> allowed_plugin_manifests(App& app);
// Queues "plugin.held_back" with the permissions the vault keeps from the plugin, and names
// them in its log.
void announce_held_back(App& app, const PluginManifest& manifest);
// Sends each running script its grant as the open vault now gives it, and tells it what the
// vault holds back.
void hand_plugins_their_grants(App& app);
// Lets the plugin near the open encrypted vault's notes, or takes that away, in the vaults
// list, and writes vaults.toml atomically when there is a configuration home. Nothing for a
// vault without an id.
Result<void> allow_plugin_here(App& app, std::string_view plugin, bool allow);
// A turned-on plugin's settings page stored a value: its script hears "plugin.setting_changed"
// with the key (and reads the store again). Nothing for an invalid id or a plugin turned off.
void tell_setting_changed(App& app, std::string_view plugin, std::string_view key);
// Queues one of the plugin's own events, which come without subscribing, and wakes the window
// so the pump hands it over.
void queue_plugin_event(App& app, std::string_view plugin, PluginEvent event);

// Queues "plugin.loaded", "plugin.ready" and "plugin.held_back", then starts the script when
// there is a configuration home, an effective grant and an installed entry. A script already
// running for the plugin is replaced and told to stop.
void start_plugin_script(App& app, const PluginManifest& manifest);
// Hands the plugin "plugin.unloading" and what else is queued for it, stops its script and
// forgets what it added. Nothing happens when it isn't running.
void stop_plugin_script(App& app, std::string_view plugin);

// Stops the plugin's script and starts it again from its folder as it is now.
void restart_plugin_script(App& app, std::string_view plugin);
// Turns the plugin on or off in grants.toml (written atomically; a preview keeps the change in
// memory) and starts its script, or stops it and forgets everything it added.
Result<void> set_plugin_turned_on(App& app, std::string_view plugin, bool on);

// The newest write time (in nanoseconds since 1970) of the plugin's `.rn` files, or of every
// file with `whole_folder`; folders starting with "." and links to folders are not entered,
// at most 64 folders wait to be read. None when no file counts.
std::optional<std::int64_t> newest_plugin_change(const std::filesystem::path& folder, bool whole_folder);

}  // namespace tavrik
