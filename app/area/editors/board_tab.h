#pragma once
// One frame of a board tab: the board editor draws the board in its area, and what it hands
// back is carried out here (links, commands, notes to append to, cards to open, the menu).

#include <cstddef>
#include <filesystem>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

struct App;
struct BoardResponse;
struct BoardParams;
struct CommandGui;

// What the board editor is lent each frame: the note-editor settings for its text cards, the
// vault folder, the key bindings, the font size, the wheel setting, and which cards a running
// plugin draws. The tray is empty. Drawings are lent the same.
BoardParams board_params(App& app, const std::filesystem::path& file);

// `group_focused`: the board's tab group is the focused one.
void board_tab_ui(App& app, CommandGui& gui, std::size_t board, const ImRect& area, bool group_focused, double now);
// The response's steps in order: link, commands, note to append to, tray click, card to open, menu.
void act_on_board_response(App& app, CommandGui& gui, std::size_t board, BoardResponse response, double now);

}  // namespace tavrik
