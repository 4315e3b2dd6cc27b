#pragma once
// The process-wide list of installed plugins that themes and icon packs consult, read through
// the plugin host and kept until the plugins folder or one of its manifests changes.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ui/kit/theme/plugin_host.h"

namespace tavrik {

using InstalledPlugins = std::shared_ptr<const std::vector<ThemePlugin>>;

// Empty without a home. The cache is keyed on the home, the plugins folder's modification time
// and each plugin's manifest time, so a plugin updated in place is read again.
InstalledPlugins installed_plugins(const std::optional<std::filesystem::path>& home);
// Empties the cache; the application calls it whenever it refreshes its plugins.
void forget_installed_plugins();

}  // namespace tavrik
