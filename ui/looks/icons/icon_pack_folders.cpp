#include "ui/looks/icons/icon_pack_folders.h"

#include <algorithm>
#include <system_error>

#include "shared/utf8.h"
#include "ui/looks/icons/icon_pack_loader.h"
#include "ui/looks/icons/pack_listing.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view builtin_id = "builtin";
constexpr std::string_view plugin_suffix = "/icons";

bool plain_folder_name(std::string_view id) {
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
           id.find('\\') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

// A relative path that never climbs out of the folder it is joined to.
bool stays_inside(const fs::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    for (const fs::path& part : relative)
        if (part == "..") return false;
    return true;
}

std::optional<fs::path> plugin_icon_folder(const PluginIconFolder& plugin) {
    if (!plugin.icon_folder || !stays_inside(*plugin.icon_folder)) return std::nullopt;
    return plugin.folder / *plugin.icon_folder;
}

}  // namespace

std::vector<IconPackEntry> list_icon_packs(const ConfigHome& home, std::span<const PluginIconFolder> plugins) {
    std::vector<IconPackEntry> out = {{std::string(builtin_id), "Built-in"}};
    if (home) {
        std::vector<fs::path> folders = pack_folders(*home / "icons");
        std::sort(folders.begin(), folders.end());
        for (const fs::path& folder : folders) {
            const std::string name = lossy_utf8(folder.filename().string());
            out.push_back({name, name});
        }
    }
    for (const PluginIconFolder& plugin : plugins)
        if (plugin_icon_folder(plugin)) out.push_back({plugin.id + std::string(plugin_suffix), plugin.name});
    return out;
}

std::optional<fs::path> icon_pack_folder(const ConfigHome& home, std::span<const PluginIconFolder> plugins,
                                         std::string_view id) {
    if (id == builtin_id) return std::nullopt;
    if (id.size() >= plugin_suffix.size() && id.ends_with(plugin_suffix)) {
        const std::string_view plugin_id = id.substr(0, id.size() - plugin_suffix.size());
        for (const PluginIconFolder& plugin : plugins)
            if (plugin.id == plugin_id) return plugin_icon_folder(plugin);
        return std::nullopt;
    }
    if (!home || !plain_folder_name(id)) return std::nullopt;
    return *home / "icons" / fs::path(std::string(id));
}

bool icon_pack_exists(const ConfigHome& home, std::span<const PluginIconFolder> plugins, std::string_view id) {
    if (id == builtin_id) return true;
    const std::optional<fs::path> folder = icon_pack_folder(home, plugins, id);
    if (!folder) return false;
    std::error_code ec;
    const bool is_folder = fs::is_directory(*folder, ec);
    return !ec && is_folder;
}

IconPack load_icon_pack_by_id(const ConfigHome& home, std::span<const PluginIconFolder> plugins, std::string_view id) {
    const std::optional<fs::path> folder = icon_pack_folder(home, plugins, id);
    if (!folder) return builtin_icon_pack();
    return load_icon_pack(*folder);
}

bool is_valid_pack_name(std::string_view name) { return name != builtin_id && name.find('/') == std::string_view::npos; }

}  // namespace tavrik
