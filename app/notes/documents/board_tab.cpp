#include "app/notes/documents/board_tab.h"

#include "app/notes/documents/board_menu.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/logging/not_in_build.h"
#include "app/process/record/app.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

bool board_overlay_open(const App& app) { return app.pending_dialog || app.replace_all || app.board_export; }

}  // namespace

void board_tab_ui(App& app, std::size_t index, const ImRect& area, bool group_focused, double now) {
    if (index >= app.boards.size() || !app.boards[index].editor) return;
    BoardEditor& editor = *app.boards[index].editor;
    if (group_focused && app.focus_editor_request && !board_overlay_open(app)) {
        editor.focus_canvas();
        app.focus_editor_request = false;
    }
    act_on_board_response(app, index, editor.show(area), now);
}

void act_on_board_response(App& app, std::size_t index, BoardResponse response, double now) {
    if (index >= app.boards.size()) return;
    const TabId tab = app.boards[index].tab_id;
    // Tray items come from plugins, which have no host in this build: a click reaches nobody.
    if (response.open_card) {
        const CardLink& link = *response.open_card;
        if (link.file && app.vault_path && is_vault_path(*link.file)) {
            open_vault_file(app, disk_path_of(*app.vault_path, *link.file), now);
        } else if (link.url) {
            set_status(app, "Opening “" + *link.url + "” isn't in this build", now);
        }
    }
    if (response.add_link) add_link_line(app, response.add_link->first, response.add_link->second, now);
    if (response.link) note_not_in_build("Following links from a board");
    if (!response.commands.empty()) note_not_in_build("Running commands from a board");
    if (response.context_menu) {
        const auto& [x, y, target] = *response.context_menu;
        open_board_menu(app, tab, target, x, y, now);
    }
}

}  // namespace tavrik
