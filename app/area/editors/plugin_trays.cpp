#include "app/area/editors/plugin_trays.h"

#include <algorithm>
#include <string>

#include "app/notes/documents/document_files.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/plugin_zones.h"
#include "app/commands/item_lists/plugin_places.h"
#include "app/process/record/app.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {

namespace {

TrayItem plugin_tray_item(const ZoneEntry& entry) {
    return TrayItem{entry.plugin, entry.key, entry.title, resolve_plugin_icon(entry.plugin, entry.icon.value_or("plugin")),
                    zone_entry_card(entry)};
}

// The value goes to the plugin only when the button is still in its place and its script runs.
void tell_tray_owner(App& app, std::string_view place, const TrayClick& click, PlainData value) {
    if (!app.plugins) return;
    PluginTable& table = *app.plugins;
    const bool put = std::any_of(table.place_items.begin(), table.place_items.end(), [&](const ZoneEntry& e) {
        return e.place == place && e.plugin == click.owner && e.key == click.key;
    });
    // A script that isn't running hears nothing; the button stays until its plugin takes it out.
    if (put) (void)run_place_item(app, click.owner, place, click.key, std::move(value));
}

ValueList tray_selected_ids(const BoardEditor& editor) {
    ValueList out;
    for (std::string& id : editor.selection()) out.emplace_back(std::move(id));
    return out;
}

}  // namespace

std::vector<TrayItem> board_tray_items(const App& app) {
    std::vector<TrayItem> out;
    if (!app.plugins) return out;
    for (const ZoneEntry& entry : app.plugins->place_items)
        if (entry.place == kBoardTrayPlace) out.push_back(plugin_tray_item(entry));
    return out;
}

void press_board_tray_item(App& app, const OpenBoard& board, const TrayClick& click) {
    if (!board.editor) return;
    ValueMap value;
    value["selected"] = Value(tray_selected_ids(*board.editor));
    tell_tray_owner(app, kBoardTrayPlace, click, PlainData(std::move(value)));
}

std::vector<TrayItem> drawing_tray_items(App& app) {
    std::vector<TrayItem> out;
    if (!app.plugins) return out;
    for (const ZoneEntry& entry : app.plugins->place_items) {
        if (entry.place != kDrawingTrayPlace) continue;
        if (!plugin_has_permission(app, entry.plugin, Permission::Editor) || plugin_shut_out_here(app, entry.plugin))
            continue;
        out.push_back(plugin_tray_item(entry));
    }
    return out;
}

void press_drawing_tray_item(App& app, const OpenDrawing& drawing, const TrayClick& click) {
    if (!drawing.editor) return;
    ValueMap value;
    value["path"] = Value(path_in_vault(app, drawing.path).value_or(std::string()));
    value["selected"] = Value(tray_selected_ids(*drawing.editor));
    tell_tray_owner(app, kDrawingTrayPlace, click, PlainData(std::move(value)));
}

}  // namespace tavrik
