#include "app/plugins/table_changes.h"

#include <memory>
#include <utility>
#include <variant>

#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "plugin/installed_plugins.h"
#include "ui/kit/theme/installed_plugins.h"

namespace tavrik {
namespace {

// The table's plugins for its configuration home; another home is read from its own folder.
class TablePlugins final : public ThemePluginHost {
public:
    TablePlugins(std::optional<std::filesystem::path> home, std::vector<ThemePlugin> plugins)
        : home_(std::move(home)), plugins_(std::move(plugins)) {}
    bool available() const override { return true; }
    std::vector<ThemePlugin> list_plugin_folders(const std::filesystem::path& home) const override {
        if (home_ && *home_ == home) return plugins_;
        return theme_plugins(tavrik::list_plugin_folders(home));
    }

private:
    std::optional<std::filesystem::path> home_;
    std::vector<ThemePlugin> plugins_;
};

}  // namespace

std::vector<ThemePlugin> theme_plugins(const std::vector<InstalledPlugin>& installed) {
    std::vector<ThemePlugin> out;
    for (const InstalledPlugin& plugin : installed) {
        const auto* manifest = std::get_if<PluginManifest>(&plugin.loaded);
        if (!manifest) continue;
        ThemePlugin theme{manifest->id, manifest->name, plugin.path, {}, manifest->contributes.themes,
                          manifest->contributes.icons};
        for (const ColorSpec& color : manifest->colors)
            theme.colors.push_back(PluginColorDecl{color.name, color.label, color.dark, color.light, color.follows});
        out.push_back(std::move(theme));
    }
    return out;
}

void plugin_table_changed(App& app) {
    PluginTable& table = plugin_table(app);
    ++table.generation;
    set_plugin_host(std::make_shared<const TablePlugins>(app.config_home, theme_plugins(table.installed_plugins)));
    forget_installed_plugins();
}

}  // namespace tavrik
