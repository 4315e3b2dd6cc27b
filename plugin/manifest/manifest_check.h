#pragma once
// check_manifest: the one gate through which a plugin's manifest enters the application.
// The text is read (a reading error is the only problem then), every key and contribution
// is checked, and all problems are gathered in step order. Reads no files, writes nothing.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugin/manifest/plugin_manifest.h"
#include "plugin/reach/reach_rules.h"

namespace tavrik {

// The plugin-API version of this build.
inline constexpr std::string_view kPluginApiVersion = "1.0.0";
inline constexpr std::size_t kMaxHeardPlugins = 32;

using ManifestOrProblems = std::variant<PluginManifest, std::vector<std::string>>;

ManifestOrProblems check_manifest(std::string_view text, const ReachRules& rules = net_reach_rules());

}  // namespace tavrik
