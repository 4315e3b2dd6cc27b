#pragma once
// What the command line asks of the plugin packages library: loading a plugin folder,
// listing installed plugins, and the package work behind `tavrik plugin`. The packages
// library implements PluginTools; until it is in the build, the stand-in `plugin_tools()`
// returns says it isn't (available() is false) and loads nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrik {

inline constexpr std::string_view kPluginPackagesNotInBuild = "plugin packages aren't in this build";

struct PluginPreviewInfo {
    std::string name;
    std::string summary;
};

// What the command line reads of a loaded plugin folder.
struct LoadedPlugin {
    std::filesystem::path folder;
    std::string id;
    std::string name;
    std::string version;
    std::vector<PluginPreviewInfo> previews;
};

// A loaded plugin, or the problems that kept it from loading (or that it loaded with).
using PluginLoad = std::variant<LoadedPlugin, std::vector<std::string>>;

class PluginTools {
public:
    virtual ~PluginTools() = default;
    virtual bool available() const = 0;
    virtual PluginLoad load_installed_plugin(const std::filesystem::path& folder) const = 0;
    // The plugins in the configuration home's "plugins", sorted by folder.
    virtual std::vector<PluginLoad> list_plugin_folders(const std::filesystem::path& config_home) const = 0;
};

// This build's plugin tools.
const PluginTools& plugin_tools();

}  // namespace tavrik
