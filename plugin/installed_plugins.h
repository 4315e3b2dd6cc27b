#pragma once
// Plugin folders read and checked against their manifests, and the list of installed
// plugins in the configuration home. Nothing is cached: every call reads the folders again.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plugin/manifest/plugin_manifest.h"

namespace tavrik {

// A manifest with the problems of the files it names, or the problems that stopped reading.
struct PluginWithProblems {
    PluginManifest manifest;
    std::vector<std::string> file_problems;
};
using LoadedPluginOrProblems = std::variant<PluginWithProblems, std::vector<std::string>>;
using PluginOrProblems = std::variant<PluginManifest, std::vector<std::string>>;

struct InstalledPlugin {
    std::filesystem::path path;
    PluginOrProblems loaded;
    std::optional<std::string> installed_signer;
    std::optional<std::filesystem::path> link_target;
    std::optional<std::filesystem::path> readme;
};

// The folder's plugin.toml through the manifest check, then every file the manifest names.
LoadedPluginOrProblems load_installed_plugin(const std::filesystem::path& folder);
// As above, refusing any problem; the folder must be named after the plugin's id.
PluginOrProblems load_plugin_folder(const std::filesystem::path& folder);
// As load_plugin_folder without the folder-name rule.
PluginOrProblems check_plugin_folder(const std::filesystem::path& folder);
// The manifest's readme, or the folder's first "readme.md" in any letter case, when it
// resolves to a file inside the folder.
std::optional<std::filesystem::path> find_readme(const std::filesystem::path& folder,
                                                 const PluginManifest* manifest);
// One record per folder, in the order given: the folder, its checked manifest or the problems
// (a manifest that loads with problems is not kept), its readme, signer and link.
std::vector<InstalledPlugin> make_installed_plugins(std::vector<std::filesystem::path> folders);
// Every plain, not hidden folder of `plugins`, in byte order of its path, through
// make_installed_plugins; empty when the folder is missing or can't be listed.
std::vector<InstalledPlugin> list_plugin_folders(const std::filesystem::path& config_home);

// The word list beside a dictionary's .aff file: its stem with ".dic" (".DIC" after ".AFF").
std::string dictionary_words(const std::string& aff);

}  // namespace tavrik
