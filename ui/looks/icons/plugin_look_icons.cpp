#include "ui/looks/icons/plugin_look_icons.h"

#include <filesystem>
#include <system_error>

#include "fs/disk_fs.h"
#include "ui/looks/icons/plugin_icons.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

// The icon's file when it stays inside the plugin's folder once links are followed.
std::optional<std::filesystem::path> file_inside(const std::filesystem::path& folder, const std::string& file) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return std::nullopt;
    const std::filesystem::path path = std::filesystem::weakly_canonical(folder / file, ec);
    if (ec) return std::nullopt;
    const std::filesystem::path rel = path.lexically_relative(root);
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
    return path;
}

}  // namespace

std::vector<std::string> load_plugin_icons(const std::vector<PluginLooks>& looks) {
    std::vector<std::string> problems;
    const Icon fallback = builtin_icon("plugin").value_or(Icon());
    for (const PluginLooks& plugin : looks) {
        const PluginManifest& manifest = plugin.manifest;
        if (manifest.icons.empty()) continue;
        note_icon_owner(manifest.id, manifest.name);
        for (const IconSpec& icon : manifest.icons) {
            if (!icon.file) continue;
            const std::string name = manifest.id + "." + icon.name;
            const std::string lead = manifest.name + ": icon \u201c" + icon.name + "\u201d: ";
            const std::optional<std::filesystem::path> path = file_inside(plugin.folder, *icon.file);
            if (!path) {
                problems.push_back(lead + "\u201c" + *icon.file + "\u201d isn't a file inside the plugin's folder");
                continue;
            }
            std::error_code size_error;
            if (const std::uintmax_t size = std::filesystem::file_size(*path, size_error);
                !size_error && size > kMaxPluginIconBytes) {
                problems.push_back(lead + "its image is over " + std::to_string(kMaxPluginIconBytes / 1024) + " KB");
                continue;
            }
            FsResult<std::string> bytes = read_disk_file(*path);
            if (!bytes) {
                problems.push_back(lead + bytes.error());
                continue;
            }
            Result<Icon> loaded = load_icon_image(name, *bytes, icon.tint, fallback);
            if (!loaded) problems.push_back(lead + loaded.error());
        }
    }
    return problems;
}

}  // namespace tavrik
