#include "app/area/editors/board_tab.h"

#include <algorithm>

#include "app/area/editors/editor_params.h"
#include "app/area/editors/plugin_trays.h"
#include "app/area/editors/set_context_menu.h"
#include "app/commands/item_lists/plugin_places.h"
#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/board_menu.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/follow_link.h"
#include "app/notes/note_ops/plugin_openers.h"
#include "app/panels/plugin_ops.h"
#include "app/plugins/board_card_kind.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "ui/kit/widgets/kit_support.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

bool board_overlay_open(const App& app) {
    return app.pending_dialog || app.replace_all || app.board_export || app.own_picker;
}

// A card's vault path as a disk path; none (and a message) when it isn't inside the vault.
std::optional<std::filesystem::path> card_file(App& app, const std::string& file, double now) {
    if (!app.vault_path) return std::nullopt;
    const std::optional<std::string> inside = normalize_vault_path(file);
    if (!inside || inside->empty()) {
        set_status(app, "“" + file + "” isn't in this vault", now);
        return std::nullopt;
    }
    return disk_path_of(*app.vault_path, *inside);
}

}  // namespace

BoardParams board_params(App& app, const std::filesystem::path& file) {
    BoardParams params;
    params.editor = file_editor_params(app, file, false, nullptr);
    params.vault_folder = app.vault_path;
    params.key_bindings = &app.settings.bindings;
    params.font_size = app.settings.font_size;
    params.scroll_zooms = app.settings.wheel == WheelMode::Zooms;
    // Asked of every card each frame: with no kind registered, no card is a plugin's.
    if (app.plugins && !app.plugins->board_card_kinds.empty())
        params.is_plugin_card = [&app](const BoardNode& card) { return board_card_kind_of(app, card).has_value(); };
    params.draw_plugin_card = [&app, file](const BoardNode& card, const ImRect& area) {
        board_card_view(app, file, card, area);
    };
    if (app.plugins) params.stamps = app.plugins->looks.drawing_stamps;
    return params;
}

void board_tab_ui(App& app, CommandGui& gui, std::size_t index, const ImRect& area, bool group_focused, double now) {
    if (index >= app.boards.size() || !app.boards[index].editor) return;
    BoardEditor& editor = *app.boards[index].editor;
    if (group_focused && app.focus_editor_request && !board_overlay_open(app)) {
        editor.focus_canvas();
        app.focus_editor_request = false;
    }
    BoardParams params = board_params(app, app.boards[index].path);
    params.tray_items = board_tray_items(app);
    act_on_board_response(app, gui, index, editor.show(area, params), now);
}

void act_on_board_response(App& app, CommandGui& gui, std::size_t index, BoardResponse response, double now) {
    if (index >= app.boards.size()) return;
    const TabId tab = app.boards[index].tab_id;
    if (response.followed_link) {
        const FollowLink& link = *response.followed_link;
        follow_link(app, link.kind == FollowLink::Kind::Web ? LinkTarget::Url(link.target) : LinkTarget::Note(link.target),
                    now);
    }
    for (const std::string& id : response.commands) run_command_by_id(app, gui, id, now);
    if (response.append_to_note) {
        if (std::optional<std::filesystem::path> note = card_file(app, response.append_to_note->first, now)) {
            add_link_line(app, *note, response.append_to_note->second, now);
        }
    }
    if (response.open) open_card_link(app, *response.open, now);
    const auto shown = std::find_if(app.boards.begin(), app.boards.end(), [&](const OpenBoard& b) { return b.tab_id == tab; });
    if (response.tray_click && !response.tray_click->secondary && shown != app.boards.end()) {
        press_board_tray_item(app, *shown, *response.tray_click);
    } else if (response.tray_click && response.tray_click->secondary) {
        // A tray button's own menu: what its plugin put into "button/tray/{key}".
        const std::string place = "button/" + std::string(kBoardTrayPlace) + "/" + response.tray_click->key;
        std::vector<MenuEntry> entries =
            button_menu_items(zone_entries(app), plugin_presence(app), response.tray_click->owner, place);
        const std::optional<ImVec2> at = pointer_position();
        if (!entries.empty() && at) set_context_menu(app, std::move(entries), at->x, at->y, now);
    }
    if (response.menu) {
        const auto& [x, y, target] = *response.menu;
        std::vector<MenuEntry> plugin_entries;
        const auto board = std::find_if(app.boards.begin(), app.boards.end(), [&](const OpenBoard& b) { return b.tab_id == tab; });
        if (board != app.boards.end()) {
            // The zone's rows, grouped per plugin as every menu's plugin rows are; the board's
            // menu puts its own separator before them.
            const std::string_view zone = board_menu_zone(target);
            BoardMenuItems items;
            for (const ZoneEntry& entry : zone_entries(app))
                if (entry.place == zone) items.push_back(entry);
            std::vector<PluginMenuItem> contributed;
            for (MenuEntry& row : plugin_menu_entries(items, plugin_presence(app), board_menu_target_text(app, *board, target))) {
                std::string plugin = std::get<note_action::PluginItem>(std::get<ItemAction>(std::get<MenuItem>(row.entry).action)).plugin;
                contributed.push_back({std::move(plugin), std::string(zone), std::move(row)});
            }
            show_plugin_menu_items(contributed, zone, [&app](std::string_view id) {
                return app.plugins ? plugin_display_name(*app.plugins, id) : std::string(id);
            }, plugin_entries);
            if (!plugin_entries.empty() && std::holds_alternative<MenuSeparator>(plugin_entries.front().entry))
                plugin_entries.erase(plugin_entries.begin());
        }
        open_board_menu(app, tab, target, x, y, now, std::move(plugin_entries));
    }
}

}  // namespace tavrik
