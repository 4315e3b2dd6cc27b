#pragma once
// What the command line asks of the plugin packages library: loading a plugin folder,
// listing installed plugins, and the package work behind `tavrik plugin`. The packages
// library implements PluginTools; until it is in the build, the stand-in `plugin_tools()`
// returns says it isn't (available() is false) and loads nothing.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugin/grants_file.h"
#include "plugin/package/package_pack.h"
#include "shared/result.h"

namespace tavrik {

class SigningKey;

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
    std::optional<std::string> main;  // the main script, when the manifest names one
    std::vector<PluginPreviewInfo> previews;
};

using Problems = std::vector<std::string>;

// The files a package of a plugin folder would hold.
struct PackFiles {
    std::vector<std::string> paths;
};

// A package opened and checked; `contents` is the packages library's own record of it.
struct PackageReview {
    LoadedPlugin plugin;
    std::optional<std::string> author_key;  // hex, when signed
    std::shared_ptr<const void> contents;
};

struct ScriptCheck {
    bool compiled = false;
    std::string warnings;                 // may be empty
    std::vector<std::string> diagnostics;  // each naming its line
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
    // The files a package of the folder would hold.
    virtual std::variant<PackFiles, Problems> plugin_files(const std::filesystem::path& folder) const = 0;
    virtual ScriptCheck compile_script(const std::filesystem::path& folder, const LoadedPlugin& plugin) const = 0;
    virtual std::variant<PackedPlugin, Problems> pack_plugin(const std::filesystem::path& folder,
                                                             const SigningKey* key) const = 0;
    virtual Result<LoadedPlugin> link_dev_plugin(const std::filesystem::path& folder,
                                                 const std::filesystem::path& config_home) const = 0;
    virtual std::variant<PackageReview, Problems> check_package(const std::string& bytes) const = 0;
    // What to pin for the plugin from now on, or why the package can't replace what was trusted.
    virtual Result<Pinned> check_update_trust(const PackageReview& package, const std::optional<Pinned>& pinned) const = 0;
    // The installed copy's manifest, when one is installed.
    virtual std::optional<LoadedPlugin> read_installed_manifest(const std::filesystem::path& config_home,
                                                                std::string_view id) const = 0;
    virtual Result<std::filesystem::path> install_package(const PackageReview& package,
                                                          const std::filesystem::path& config_home) const = 0;
    virtual Result<void> delete_installed_plugin(const std::filesystem::path& config_home, std::string_view id,
                                                 bool keep_data) const = 0;
};

// This build's plugin tools.
const PluginTools& plugin_tools();

}  // namespace tavrik
