#pragma once
// Where icon packs live: "builtin" (no folder), a sub-folder of the configuration home's
// `icons` folder named by the pack's id, or a plugin's icon folder (id: the plugin id followed
// by "/icons"). Ids and plugin folders come from files others wrote, so a pack id must be one
// plain folder name and a plugin's icon folder must stay inside the plugin's folder.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/paint/icon_pack.h"

namespace tavrik {

struct IconPackEntry {
    std::string id;
    std::string name;
    friend bool operator==(const IconPackEntry&, const IconPackEntry&) = default;
};

// What an installed plugin brings for icon packs: its id, its display name, its folder and the
// icon folder its manifest names (relative to the plugin's folder), if any.
struct PluginIconFolder {
    std::string id;
    std::string name;
    std::filesystem::path folder;
    std::optional<std::filesystem::path> icon_folder;
};

using ConfigHome = std::optional<std::filesystem::path>;

std::vector<IconPackEntry> list_icon_packs(const ConfigHome& home, std::span<const PluginIconFolder> plugins);
std::optional<std::filesystem::path> icon_pack_folder(const ConfigHome& home, std::span<const PluginIconFolder> plugins,
                                                      std::string_view id);
bool icon_pack_exists(const ConfigHome& home, std::span<const PluginIconFolder> plugins, std::string_view id);
// The pack of that id, or the built-in pack when it has no folder.
IconPack load_icon_pack_by_id(const ConfigHome& home, std::span<const PluginIconFolder> plugins, std::string_view id);
// False for "builtin" and for any name holding "/": the names a new pack of the user's may take.
bool is_valid_pack_name(std::string_view name);

}  // namespace tavrik
