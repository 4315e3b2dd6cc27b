#pragma once
// The icons installed plugins bring, registered each time the look is rebuilt from them.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/look_sources/look_sources.h"

namespace tavrik {

// An icon file over this size is not read.
inline constexpr std::uintmax_t kMaxPluginIconBytes = 262'144;

struct PluginIconsLoaded {
    std::vector<std::string> names;     // registered from files, to unregister at the next load
    std::vector<std::string> problems;  // "{plugin}: icon “{}”: {}", one per icon left out
};

// Unregisters the file icons of the last load (`previous`), then for each plugin in order notes
// its name as the source of its icons and registers every icon under the plugin id, "." and the
// icon's name, with the built-in `plugin` icon as fallback: from its file when it names one
// inside the plugin's folder (links followed), else as a name whose picture the plugin's script
// gives. An icon that can't be loaded is reported and left out; the rest still load.
PluginIconsLoaded load_plugin_icons(const std::vector<PluginLooks>& looks, const std::vector<std::string>& previous);

}  // namespace tavrik
