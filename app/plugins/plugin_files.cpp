#include "app/plugins/plugin_files.h"

#include <iterator>
#include <optional>
#include <variant>

#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "plugin/manifest/plugin_id.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

std::string plugin_name(const App& app, std::string_view id) {
    const PluginManifest* manifest = app.plugins ? find_loaded_plugin(*app.plugins, id) : nullptr;
    return manifest && !manifest->name.empty() ? manifest->name : std::string(id);
}

}  // namespace

std::optional<std::filesystem::path> inside_folder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const std::filesystem::path base = folder.lexically_normal();
    const std::filesystem::path full = path.lexically_normal();
    auto b = base.begin();
    auto f = full.begin();
    for (; b != base.end(); ++b, ++f) {
        if (b->empty() && std::next(b) == base.end()) break;  // a trailing separator
        if (f == full.end() || *f != *b) return std::nullopt;
    }
    std::filesystem::path rest;
    for (; f != full.end(); ++f) {
        if (f->empty()) continue;
        if (*f == "..") return std::nullopt;
        rest /= *f;
    }
    if (rest.empty()) return std::nullopt;
    return rest;
}

std::optional<std::filesystem::path> plugin_data_home(const App& app) {
    if (app.preview_mode) return app.preview_data_dir;
    return app.config_home;
}

std::pair<std::string, std::string> plugin_files_dir(const App& app, std::string_view plugin_id,
                                                     const std::filesystem::path& file) {
    std::string name = plugin_name(app, plugin_id);
    const std::string alone = file.has_filename() ? lossy_utf8(file.filename().native()) : std::string();
    const std::optional<std::filesystem::path> home = plugin_data_home(app);
    if (!check_plugin_id(plugin_id) || !home) return {std::move(name), alone};
    const std::filesystem::path folder = *home / "plugin-data" / std::string(plugin_id) / "files";
    const std::optional<std::filesystem::path> rest = inside_folder(folder, file);
    if (!rest) return {std::move(name), alone};
    return {std::move(name), lossy_utf8(rest->generic_string())};
}

}  // namespace tavrik
