#include "app/plugins/plugin_surfaces.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_zones.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "ui/kit/gui/region.h"
#include "ui/shell/chrome/side_panel.h"
#include "ui/views/view_parts/plugin_views.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {
namespace {

using script::SurfaceKind;

std::string slash_id(std::string_view plugin, std::string_view key) { return std::string(plugin) + "/" + std::string(key); }
std::string dotted_id(std::string_view plugin, std::string_view key) {
    return "plugin." + std::string(plugin) + "." + std::string(key);
}

void register_surface_command(App& app, std::string_view plugin, std::string id, std::string_view group,
                              std::string_view title) {
    ExtraCommand command = extra_command_from_strs(id, group, title);
    command.plugin = std::string(plugin);
    register_command(app.registry, std::move(command));
}

void drop_place_items(App& app, std::string_view plugin, std::string_view place) {
    PluginTable& table = plugin_table(app);
    if (std::erase_if(table.place_items, [&](const ZoneEntry& e) { return e.plugin == plugin && e.place == place; }) > 0)
        table.places_changed = true;
}

}  // namespace

void register_plugin_surface(App& app, std::string_view plugin, SurfaceKind kind, std::string_view key,
                             std::string_view title, const std::optional<std::string>& icon, bool wide) {
    (void)wide;  // tabs draw their views at the area's width
    PluginTable& table = plugin_table(app);
    if (kind == SurfaceKind::Panel) {
        const std::string id = slash_id(plugin, key);
        PanelKind panel{id, std::string(title), resolve_plugin_icon(plugin, icon.value_or("plugin")), "panel.toggle." + id,
                        std::string(plugin)};
        auto same = std::find_if(table.panels.begin(), table.panels.end(), [&](const PanelKind& p) { return p.id == id; });
        if (same != table.panels.end())
            *same = std::move(panel);
        else
            table.panels.push_back(std::move(panel));
        register_surface_command(app, plugin, "panel.toggle." + id, "Toggle", title);
    } else if (kind == SurfaceKind::Tab) {
        const std::string id = dotted_id(plugin, key);
        std::erase_if(app.registry.views, [&](const auto& view) { return view.first == id; });
        register_view(app.registry, id, title);
        register_surface_command(app, plugin, "view.open." + id, "Open", title);
    } else {
        // Sidebar sections come with the sidebar's plugin sections.
        return;
    }
    std::vector<std::pair<SurfaceKind, std::string>>& listed = table.plugin_surfaces[std::string(plugin)];
    if (std::find(listed.begin(), listed.end(), std::pair{kind, std::string(key)}) == listed.end())
        listed.emplace_back(kind, std::string(key));
}

void remove_plugin_surface(App& app, std::string_view plugin, SurfaceKind kind, std::string_view key) {
    PluginTable& table = plugin_table(app);
    if (kind == SurfaceKind::Panel) {
        const std::string id = slash_id(plugin, key);
        std::erase_if(table.panels, [&](const PanelKind& p) { return p.id == id; });
        remove_items_with_id(app.registry, "panel.toggle." + id);
        drop_place_items(app, plugin, "panel/own/" + std::string(key));
        if (app.side_panel == id) app.side_panel.reset();
    } else if (kind == SurfaceKind::Tab) {
        const std::string id = dotted_id(plugin, key);
        std::erase_if(app.registry.views, [&](const auto& view) { return view.first == id; });
        remove_items_with_id(app.registry, "view.open." + id);
    }
    if (auto listed = table.plugin_surfaces.find(plugin); listed != table.plugin_surfaces.end())
        std::erase(listed->second, std::pair{kind, std::string(key)});
}

void forget_plugin_surfaces(App& app, std::string_view plugin) {
    PluginTable& table = plugin_table(app);
    auto listed = table.plugin_surfaces.find(plugin);
    if (listed == table.plugin_surfaces.end()) return;
    const std::vector<std::pair<SurfaceKind, std::string>> surfaces = std::move(listed->second);
    table.plugin_surfaces.erase(listed);
    for (const auto& [kind, key] : surfaces) remove_plugin_surface(app, plugin, kind, key);
}

const std::vector<PanelKind>& plugin_panels(const App& app) {
    static const std::vector<PanelKind> none;
    return app.plugins ? app.plugins->panels : none;
}

bool show_plugin_panel(App& app, const PanelKind& panel, const ImRect& area) {
    const std::vector<PanelKind>& panels = plugin_panels(app);
    if (!panel.plugin || std::none_of(panels.begin(), panels.end(), [&](const PanelKind& p) { return p.id == panel.id; }))
        return false;
    const std::string key = panel.id.substr(std::min(panel.id.size(), panel.plugin->size() + 1));
    const KitContext kit{app.theme, app.face};
    const ImRect inset(area.Min.x + 12.0f, area.Min.y + 8.0f, std::max(area.Min.x + 12.0f, area.Max.x - 12.0f), area.Max.y);
    (void)child_region(inset, id_with(make_id("plugin-panel"), panel.id), RegionOptions{.scroll_y = true},
                       [&] { plugin_surface_ui(plugin_views(app), kit, *panel.plugin, key, SurfacePlace{}); });
    return true;
}

}  // namespace tavrik
