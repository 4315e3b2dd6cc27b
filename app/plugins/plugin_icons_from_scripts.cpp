#include "app/plugins/plugin_icons_from_scripts.h"

#include <algorithm>

#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/looks/icons/drawn_icons.h"
#include "ui/looks/icons/plugin_icons.h"

namespace tavrik {
namespace {

std::optional<IconSpec> script_icon(App& app, std::string_view plugin, std::string_view name) {
    const PluginManifest* manifest = find_loaded_plugin(plugin_table(app), plugin);
    return manifest ? find_drawn_icon(manifest->icons, name) : std::nullopt;
}

Result<void> not_left(std::string_view name) {
    return make_error("Icon " + std::string(name) + ": its manifest doesn't leave it to its script: give plugin.toml an [[icons]] entry with name = \"" +
                      std::string(name) + "\" and no file");
}

void note_script_icon(App& app, std::string_view plugin, const std::string& id) {
    PluginTable& table = plugin_table(app);
    if (std::find(table.script_icon_ids.begin(), table.script_icon_ids.end(), id) == table.script_icon_ids.end())
        table.script_icon_ids.push_back(id);
    note_icon_owner(plugin, plugin_display_name(table, plugin));
}

Icon placeholder() { return builtin_icon("plugin").value_or(Icon{}); }

}  // namespace

std::optional<IconSpec> find_drawn_icon(const std::vector<IconSpec>& icons, std::string_view name) {
    for (const IconSpec& icon : icons)
        if (icon.name == name && !icon.file) return icon;
    return std::nullopt;
}

bool declares_drawn_icon(std::string_view name, const std::vector<IconSpec>& icons) {
    return find_drawn_icon(icons, name).has_value();
}

Result<void> set_script_icon(App& app, std::string_view plugin, const script::req::IconImage& icon) {
    std::optional<IconSpec> spec = script_icon(app, plugin, icon.name);
    if (!spec) return not_left(icon.name);
    const std::string id = std::string(plugin) + "." + icon.name;
    if (Result<Icon> loaded = load_icon_image(id, icon.picture, spec->tint, placeholder()); !loaded)
        return make_error("Icon " + icon.name + ": " + loaded.error());
    note_script_icon(app, plugin, id);
    return {};
}

Result<void> draw_script_icon(App& app, std::string_view plugin, const script::req::IconDrawing& icon) {
    const PluginManifest* manifest = find_loaded_plugin(plugin_table(app), plugin);
    if (!manifest || !declares_drawn_icon(icon.name, manifest->icons)) return not_left(icon.name);
    const std::string id = std::string(plugin) + "." + icon.name;
    if (Result<Icon> drawn = register_drawn_icon(id, icon.drawing, placeholder()); !drawn)
        return make_error("Icon " + icon.name + ": " + drawn.error());
    note_script_icon(app, plugin, id);
    return {};
}

}  // namespace tavrik
