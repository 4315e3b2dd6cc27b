#pragma once
// The icons installed plugins bring, registered each time the look is rebuilt from them.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/look_sources/look_sources.h"

namespace tavrik {

// An icon file over this size is not read.
inline constexpr std::uintmax_t kMaxPluginIconBytes = 262'144;

// For each plugin in order: notes its name as the owner of its icons and registers every icon
// with a file under the plugin id, "." and the icon's name, falling back to the built-in
// `plugin` icon. An icon without a file is drawn by the plugin's script, which registers it
// itself. Gives one problem text per icon that could not be loaded; the rest still load.
std::vector<std::string> load_plugin_icons(const std::vector<PluginLooks>& looks);

}  // namespace tavrik
