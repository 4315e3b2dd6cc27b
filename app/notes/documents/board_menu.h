#pragma once
// The board tab's context menus and their actions, and the link line the board editor asks to
// add to a note. The menus are built in the frame a right-click arrives and kept in the
// application's one context menu until the overlays draw, answer or dismiss it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/area_state/context_menu.h"
#include "app/process/tabs/tab_groups.h"
#include "editor/board/board_response.h"

namespace tavrik {

struct App;

// The board's path relative to the vault root with "/" separators; empty outside a vault.
std::string board_vault_path(const App& app, const std::filesystem::path& path);

// "No color", then the six colour codes "1" to "6"; the one equal to `current` is checked.
MenuChoices color_menu_entries(TabId board, const std::optional<std::string>& current);

// The entries of the board's own menu for a right-click on the target.
std::vector<MenuEntry> board_menu_entries(const App& app, const OpenBoard& board, const BoardMenuTarget& target);
// The plugins' menu zone for the target: "board", "board-card" or "board-arrow".
std::string_view board_menu_zone(const BoardMenuTarget& target);
// What the plugins' items of a right-click are for: the board's vault path, with "#^" and the
// card's or arrow's id.
std::string board_menu_target_text(const App& app, const OpenBoard& board, const BoardMenuTarget& target);
// Opens the menu at the screen point, replacing any open one; the plugins' entries follow the
// board's own after a separator.
void open_board_menu(App& app, TabId board, const BoardMenuTarget& target, float x, float y, double now,
                     std::vector<MenuEntry> plugin_entries = {});

// Every action but Open, which follows the card's link (`board_card_link`) as a double-click does.
void run_board_menu_action(App& app, TabId board, const BoardMenuAction& action, double now);
// Shows the board and gives what its file or link card points to; none for other cards.
std::optional<CardLink> board_card_link(App& app, TabId board, std::string_view id, double now);

// Adds the text as a line at the end of the note: in its open tab as one edit, else in the
// file. "Couldn't add the link to “{stem}”: {error}" when the file can't be read or written.
void add_link_line(App& app, const std::filesystem::path& note, std::string_view text, double now);

}  // namespace tavrik
