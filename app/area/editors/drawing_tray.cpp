#include "app/area/editors/drawing_tray.h"

#include <algorithm>
#include <string>

#include "app/notes/documents/document_files.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/plugin_zones.h"
#include "app/process/record/app.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {

std::vector<TrayItem> drawing_tray_items(App& app) {
    std::vector<TrayItem> out;
    if (!app.plugins) return out;
    for (const ZoneEntry& entry : app.plugins->place_items) {
        if (entry.place != kDrawingTrayPlace) continue;
        if (!plugin_has_permission(app, entry.plugin, Permission::Editor) || plugin_shut_out_here(app, entry.plugin))
            continue;
        out.push_back(TrayItem{entry.plugin, entry.key, entry.title,
                               resolve_plugin_icon(entry.plugin, entry.icon.value_or("plugin"))});
    }
    return out;
}

void press_drawing_tray_item(App& app, const OpenDrawing& drawing, const TrayClick& click) {
    if (!app.plugins || !drawing.editor) return;
    PluginTable& table = *app.plugins;
    const bool put = std::any_of(table.place_items.begin(), table.place_items.end(), [&](const ZoneEntry& e) {
        return e.place == kDrawingTrayPlace && e.plugin == click.owner && e.key == click.key;
    });
    auto running = table.running_scripts.find(click.owner);
    if (!put || running == table.running_scripts.end()) return;
    ValueList selected;
    for (std::string& id : drawing.editor->selection()) selected.emplace_back(std::move(id));
    ValueMap value;
    value["path"] = Value(path_in_vault(app, drawing.path).value_or(std::string()));
    value["selected"] = Value(std::move(selected));
    script::send_place_run(running->second.handle, std::string(kDrawingTrayPlace), click.key, PlainData(std::move(value)));
}

}  // namespace tavrik
