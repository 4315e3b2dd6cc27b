#pragma once
// What themes and icon packs read of the installed plugins. The application installs a host
// over its plugin table when it reads its plugins; until then the empty host lists none.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// A colour a plugin's manifest declares; dark, light and follows as written.
struct PluginColorDecl {
    std::string name;
    std::string label;
    std::optional<std::string> dark;
    std::optional<std::string> light;
    std::optional<std::string> follows;
};

struct ThemePlugin {
    std::string id;
    std::string name;  // display name
    std::filesystem::path folder;
    std::vector<PluginColorDecl> colors;
    std::vector<std::string> theme_files;     // relative to the folder, in manifest order
    std::optional<std::string> icon_pack;     // a folder relative to the plugin's folder
};

inline constexpr std::string_view kPluginManifestName = "plugin.toml";

class ThemePluginHost {
public:
    virtual ~ThemePluginHost() = default;
    virtual bool available() const = 0;
    // One per sub-folder of home/plugins whose manifest was read, in sorted order.
    virtual std::vector<ThemePlugin> list_plugin_folders(const std::filesystem::path& home) const = 0;
};

// The host in use; the empty one until one is installed.
std::shared_ptr<const ThemePluginHost> plugin_host();
// Installs a host (the application's, or a test's); null restores the empty one.
void set_plugin_host(std::shared_ptr<const ThemePluginHost> host);

}  // namespace tavrik
