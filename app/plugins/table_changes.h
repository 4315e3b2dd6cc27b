#pragma once
// What follows every change of the plugin table (plugins installed, removed, reloaded, turned on
// or off, granted or let into a vault): its generation moves on, so readers that copy it each
// frame copy it again only then, and the theme library reads the table's plugins afresh.

#include <filesystem>
#include <optional>
#include <vector>

#include "ui/kit/theme/plugin_host.h"

namespace tavrik {

struct App;
struct InstalledPlugin;

// Every installed plugin whose manifest loaded, in table order, as themes and icon packs read it.
std::vector<ThemePlugin> theme_plugins(const std::vector<InstalledPlugin>& installed);

// Bumps the table's generation, gives the theme library the table's plugins for the
// configuration home and empties its cache of them.
void plugin_table_changed(App& app);

}  // namespace tavrik
