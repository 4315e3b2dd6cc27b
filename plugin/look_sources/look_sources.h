#pragma once
// Which installed plugins take part in the look, and what they bring to it: spelling words
// and dictionaries, their whole manifests (for icons), and math macros. Pure: reads the plugin
// table and the grants, changes nothing.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "plugin/grants.h"
#include "plugin/installed_plugins.h"
#include "shared/result.h"

namespace tavrik {

class SpellService;

// One plugin's spelling: its words and its dictionaries, named relative to its folder.
struct PluginSpellingSource {
    std::string plugin;
    std::filesystem::path folder;
    std::vector<std::string> words;
    std::vector<std::string> dictionaries;
    friend bool operator==(const PluginSpellingSource&, const PluginSpellingSource&) = default;
};

struct PluginLooks {
    std::filesystem::path folder;
    PluginManifest manifest;
};

// The canonical path of a file a manifest entry names when it lies inside the plugin's folder,
// links followed: "there's no {}" when nothing is there, "{} isn't in its folder" otherwise, or
// the system's error when the folder itself can't be resolved.
Result<std::filesystem::path> file_in_plugin_folder(const std::filesystem::path& folder, std::string_view entry);

// Its manifest loaded, and no grant or an enabled one: a plugin without a grant counts.
bool counts_for_looks(const InstalledPlugin& plugin, const Grants& grants);

// In table order; a plugin with neither words nor dictionaries brings none.
std::vector<PluginSpellingSource> plugin_spelling_sources(const std::vector<InstalledPlugin>& table,
                                                          const Grants& grants);
// Every plugin that counts, in table order, whatever it brings.
std::vector<PluginLooks> plugin_look_manifests(const std::vector<InstalledPlugin>& table, const Grants& grants);
// Every (name, expansion) of each manifest's macros, manifest by manifest, names in byte
// order; a name defined twice gives two pairs, the earlier manifest's first.
std::vector<std::pair<std::string, std::string>> plugin_math_macros(const std::vector<const PluginManifest*>& manifests);

// Puts the spelling service in step with `sources`: each plugin's words under its id and its
// dictionaries with their files joined to its folder; a plugin the service held that is no
// longer among them is dropped. A dictionary (or the word list beside it) that leads outside
// its plugin's folder is left out, with a "{plugin}: spelling: {}" problem for each.
std::vector<std::string> reload_spelling(SpellService& speller, const std::vector<PluginSpellingSource>& sources);

}  // namespace tavrik
