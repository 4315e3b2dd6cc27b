#pragma once
// PluginManifest: a plugin's manifest once checked, and the small look-ups on it. Exists
// only when the check found no problem; plain data, copied freely.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/manifest/permission.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "plugin/reach/reach_rules.h"
#include "plugin/settings/plugin_setting.h"
#include "shared/semver.h"

namespace tavrik {

struct PluginManifest {
    std::string id;
    std::string name;
    SemVersion version;
    std::string author;
    std::string license;
    std::string description;
    std::string repository;
    std::optional<std::string> main;
    PermissionSet permissions;
    std::vector<SitePattern> sites;
    std::vector<SocketPattern> sockets;
    std::vector<std::string> heard;
    Contributes contributes;
    std::vector<PluginSetting> settings;
    std::vector<SyntaxSpec> syntax;
    std::vector<ColorSpec> colors;
    std::vector<IconSpec> icons;
    std::vector<SoundSpec> sounds;
    std::vector<LanguageSpec> languages;
    std::vector<StampSpec> stamps;
    std::vector<OpensSpec> opens;
    MathSpec math;
    SpellingSpec spelling;
    std::optional<std::string> tavrik;
    std::vector<AccountSpec> accounts;
    std::vector<PreviewSpec> previews;
    std::optional<std::string> readme;
};

// The text the plugin's page shows for one of its permissions.
std::string describe_permission(const PluginManifest& manifest, Permission permission);
// Zero to five warning sentences, in a fixed order.
std::vector<std::string> permission_risks(const PluginManifest& manifest, const ReachRules& rules);
// The plugin's own colour names become "id/name"; any other colour key stays as it is.
std::string qualify_item_name(const PluginManifest& manifest, std::string_view name);
// Whether one [[opens]] entry takes the file at a vault path.
bool opens_takes_file(const OpensSpec& opens, std::string_view path);

}  // namespace tavrik
