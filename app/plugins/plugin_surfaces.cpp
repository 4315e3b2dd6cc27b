#include "app/plugins/plugin_surfaces.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_table.h"
#include "ui/shell/chrome/plugin_panel.h"
#include "app/plugins/plugin_zones.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/area_state/view_context.h"
#include "app/process/area_state/view_kinds.h"
#include "app/process/record/app.h"
#include "ui/kit/gui/region.h"
#include "ui/shell/chrome/side_panel.h"
#include "ui/views/view_parts/plugin_views.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {
namespace {

using script::PluginSurfaceKind;

std::string slash_id(std::string_view plugin, std::string_view key) { return std::string(plugin) + "/" + std::string(key); }
std::string dotted_id(std::string_view plugin, std::string_view key) {
    return "plugin." + std::string(plugin) + "." + std::string(key);
}

void register_surface_command(App& app, std::string_view plugin, std::string id, std::string_view group,
                              std::string_view title) {
    register_command(app.registry, extra_command_with_text(extra_command_from_strs(id, group, title), plugin));
}

// A plugin's view in a tab: its script's view, inset unless the script asked for it wide.
class PluginTabView final : public PluginView {
public:
    PluginTabView(std::shared_ptr<PluginViews> store, std::string plugin, std::string key, std::string title, bool wide)
        : store_(std::move(store)), plugin_(std::move(plugin)), key_(std::move(key)), title_(std::move(title)),
          wide_(wide) {}
    std::string tab_title() const override { return title_; }
    void show(AreaViewContext& ctx) override {
        if (!ctx.theme || !ctx.face) return;
        const KitContext kit{*ctx.theme, *ctx.face};
        (void)child_region(ctx.column, id_with(make_id("plugin-tab"), plugin_ + "/" + key_), RegionOptions{.scroll_y = true},
                           [&] { show_plugin_tab(*store_, kit, plugin_, key_, !wide_); });
    }

private:
    std::shared_ptr<PluginViews> store_;
    std::string plugin_, key_, title_;
    bool wide_;
};

void drop_place_items(App& app, std::string_view plugin, std::string_view place) {
    PluginTable& table = plugin_table(app);
    if (std::erase_if(table.place_items, [&](const ZoneEntry& e) { return e.plugin == plugin && e.place == place; }) > 0)
        table.places_changed = true;
}

// Replaces the panel with the same id in place, or appends it.
void put_panel(PluginTable& table, PanelKind panel) {
    auto same = std::find_if(table.panels.begin(), table.panels.end(), [&](const PanelKind& p) { return p.id == panel.id; });
    if (same != table.panels.end())
        *same = std::move(panel);
    else
        table.panels.push_back(std::move(panel));
}

// What a panel's view is drawn for: the note in front, stamped with its edits so the view
// follows them; nothing when a board, a drawing or a plugin's tab is in front.
SurfacePlace front_note_place(const App& app) {
    if (app.groups.groups.empty()) return {};
    const EditorGroup& group = focused_group(app.groups);
    if (!group.current) return {};
    for (const OpenNote& note : app.notes)
        if (note.tab_id == *group.current) return SurfacePlace{note.path, note.edit_version()};
    return {};
}

}  // namespace

void register_drawn_panel(App& app, PanelKind panel, std::function<void(App&)> draw) {
    PluginTable& table = plugin_table(app);
    if (draw)
        table.panel_drawers[panel.id] = std::move(draw);
    else
        table.panel_drawers.erase(panel.id);
    put_panel(table, std::move(panel));
}

void register_plugin_view(App& app, std::string_view plugin, std::string_view key, std::string_view title, bool wide) {
    const std::string id = dotted_id(plugin, key);
    plugin_views(app);
    std::shared_ptr<PluginViews> store = app.view_store;
    register_view_kind(app.view_kinds, id, title,
                       [store, plugin = std::string(plugin), key = std::string(key), title = std::string(title),
                        wide](std::string_view) -> std::unique_ptr<PluginView> {
                           return std::make_unique<PluginTabView>(store, plugin, key, title, wide);
                       });
    std::erase_if(app.registry.views, [&](const auto& view) { return view.first == id; });
    register_view(app.registry, id, title);
}

void remove_plugin_view(App& app, std::string_view id) {
    std::erase_if(app.view_kinds, [&](const ViewKind& kind) { return kind.id == id; });
    std::erase_if(app.registry.views, [&](const auto& view) { return view.first == id; });
}

void register_plugin_surface(App& app, std::string_view plugin, PluginSurfaceKind kind, std::string_view key,
                             std::string_view title, const std::optional<std::string>& icon, bool wide) {
    PluginTable& table = plugin_table(app);
    if (kind == PluginSurfaceKind::Panel) {
        const std::string id = slash_id(plugin, key);
        PanelKind panel{id, std::string(title), resolve_plugin_icon(plugin, icon.value_or("plugin")), "panel.toggle." + id,
                        std::string(plugin)};
        if (register_panel(table.panels, std::move(panel))) {
            table.panel_drawers.erase(id);
            register_surface_command(app, plugin, "panel.toggle." + id, "Toggle", title);
        }
    } else if (kind == PluginSurfaceKind::Tab) {
        const std::string id = dotted_id(plugin, key);
        register_plugin_view(app, plugin, key, title, wide);
        register_surface_command(app, plugin, "view.open." + id, "Open", title);
    } else if (!insert_sidebar_section(app, slash_id(plugin, key), title)) {
        return;
    }
    std::vector<std::pair<PluginSurfaceKind, std::string>>& listed = table.plugin_surfaces[std::string(plugin)];
    if (std::find(listed.begin(), listed.end(), std::pair{kind, std::string(key)}) == listed.end())
        listed.emplace_back(kind, std::string(key));
}

void remove_plugin_surface(App& app, std::string_view plugin, PluginSurfaceKind kind, std::string_view key) {
    PluginTable& table = plugin_table(app);
    if (kind == PluginSurfaceKind::Panel) {
        const std::string id = slash_id(plugin, key);
        remove_side_panel(table.panels, id);
        table.panel_drawers.erase(id);
        remove_items_with_id(app.registry, "panel.toggle." + id);
        drop_place_items(app, plugin, "panel/own/" + std::string(key));
        if (app.shown_panel == id) app.shown_panel.reset();
    } else if (kind == PluginSurfaceKind::Tab) {
        const std::string id = dotted_id(plugin, key);
        remove_plugin_view(app, id);
        remove_items_with_id(app.registry, "view.open." + id);
    } else {
        remove_sidebar_section(app, slash_id(plugin, key));
        drop_place_items(app, plugin, "section/" + std::string(key));
        drop_place_items(app, plugin, "header/own/" + std::string(key));
        table.places_changed = true;
    }
    if (auto listed = table.plugin_surfaces.find(plugin); listed != table.plugin_surfaces.end())
        std::erase(listed->second, std::pair{kind, std::string(key)});
}

void forget_plugin_surfaces(App& app, std::string_view plugin) {
    PluginTable& table = plugin_table(app);
    auto listed = table.plugin_surfaces.find(plugin);
    if (listed == table.plugin_surfaces.end()) return;
    const std::vector<std::pair<PluginSurfaceKind, std::string>> surfaces = std::move(listed->second);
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
    // Inset by hand: a child region without a border keeps no padding of its own.
    const ImRect inset(area.Min.x + 12.0f, area.Min.y + 8.0f, std::max(area.Min.x + 12.0f, area.Max.x - 12.0f), area.Max.y);
    const PluginTable& table = plugin_table(app);
    const auto drawer = table.panel_drawers.find(panel.id);
    const std::function<void(App&)> draw = drawer != table.panel_drawers.end() ? drawer->second : nullptr;
    (void)child_region(inset, id_with(make_id("plugin-panel"), panel.id), RegionOptions{.scroll_y = true}, [&] {
        if (draw)
            draw(app);
        else
            plugin_surface_ui(plugin_views(app), kit, *panel.plugin, key, front_note_place(app));
    });
    return true;
}

}  // namespace tavrik
