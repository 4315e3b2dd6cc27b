#pragma once
// The command line's plugin tools over the packages library and the script compiler:
// folders, packing, checking, trust, installing, development links and removal.

#include "plugin/tools_seam/plugin_tools.h"

namespace tavrik {

const PluginTools& package_plugin_tools();

}  // namespace tavrik
