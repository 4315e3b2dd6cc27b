#include "app/panels/panel_toggle.h"

#include <algorithm>
#include <string>

#include "app/plugins/plugin_surfaces.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"

namespace tavrik {

std::vector<PanelKind> panel_kinds(const App& app) {
    static const std::vector<PanelKind> builtin = builtin_panel_kinds();
    std::vector<PanelKind> kinds = builtin;
    for (const PanelKind& k : plugin_panels(app)) kinds.push_back(k);
    return kinds;
}

const PanelKind* find_panel(const std::vector<PanelKind>& kinds, std::string_view id) {
    for (const PanelKind& k : kinds) {
        if (k.id == id) return &k;
    }
    return nullptr;
}

void toggle_plugin_panel(App& app, std::string_view id) {
    if (app.shown_panel == id) {
        app.shown_panel.reset();
        app.layout_changed = true;
        app.focus_editor_request = true;
    } else if (find_panel(panel_kinds(app), id)) {
        app.shown_panel = std::string(id);
    }
}

void restore_shown_panel(App& app, std::string_view id) {
    if (find_panel(panel_kinds(app), id)) {
        app.shown_panel = std::string(id);
    } else {
        plugin_table(app).pending_surface_open = std::pair{script::PluginSurfaceKind::Panel, std::string(id)};
    }
}

}  // namespace tavrik
