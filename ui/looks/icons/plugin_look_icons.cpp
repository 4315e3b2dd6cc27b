#include "ui/looks/icons/plugin_look_icons.h"

#include <filesystem>
#include <system_error>

#include "fs/disk_file.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/looks/icons/plugin_icons.h"

namespace tavrik {
namespace {

// The bytes of an icon's file inside the plugin's folder, at most the size limit.
Result<std::string> icon_file_bytes(const std::filesystem::path& folder, const std::string& file) {
    Result<std::filesystem::path> path = file_in_plugin_folder(folder, file);
    if (!path) return std::move(path).take_error();
    std::error_code size_error;
    if (const std::uintmax_t size = std::filesystem::file_size(*path, size_error); !size_error && size > kMaxPluginIconBytes)
        return make_error("its image is over " + std::to_string(kMaxPluginIconBytes / 1024) + " KB");
    FsResult<std::string> bytes = read_disk_file(*path, kMaxPluginIconBytes);
    if (!bytes) return make_error(bytes.error());
    return std::move(*bytes);
}

}  // namespace

PluginIconsLoaded load_plugin_icons(const std::vector<PluginLooks>& looks, const std::vector<std::string>& previous) {
    for (const std::string& name : previous) forget_icon_picture(name);
    PluginIconsLoaded out;
    const Icon fallback = builtin_icon("plugin").value_or(Icon());
    for (const PluginLooks& plugin : looks) {
        const PluginManifest& manifest = plugin.manifest;
        note_icon_owner(manifest.id, manifest.name);
        for (const IconSpec& icon : manifest.icons) {
            const std::string name = manifest.id + "." + icon.name;
            const std::string lead = manifest.name + ": icon \u201c" + icon.name + "\u201d: ";
            if (!icon.file) {
                if (Result<std::uint32_t> named = register_icon_name(name, fallback); !named)
                    out.problems.push_back(lead + named.error());
                continue;
            }
            Result<std::string> bytes = icon_file_bytes(plugin.folder, *icon.file);
            if (!bytes) {
                out.problems.push_back(lead + bytes.error());
                continue;
            }
            if (Result<Icon> loaded = load_icon_image(name, *bytes, icon.tint, fallback); !loaded) {
                out.problems.push_back(lead + loaded.error());
                continue;
            }
            out.names.push_back(name);
        }
    }
    return out;
}

}  // namespace tavrik
