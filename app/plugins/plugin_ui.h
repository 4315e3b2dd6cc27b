#pragma once
// What a plugin added to the window while its script ran, and forgetting it when it stops.

#include <string_view>

#include "plugin/manifest/permission.h"
#include "plugin/manifest/plugin_manifest.h"

namespace tavrik {

struct App;

// Removes the plugin's commands, waiting dialogs, key hold and address-title offer.
void forget_plugin_ui(App& app, std::string_view plugin);
// `forget_plugin_ui`, then the fenced-block renderers the manifest's block languages registered:
// for a plugin turned off, removed or replaced, whether its script ran or not.
void forget_plugin_contributions(App& app, const PluginManifest& manifest);
// The plugin is installed and its grant in the open vault holds the permission.
bool plugin_has_permission(App& app, std::string_view plugin, Permission permission);

}  // namespace tavrik
