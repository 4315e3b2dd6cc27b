#pragma once
// One frame of a board tab: the board editor draws the board in its area, and what it hands
// back is carried out here (cards to open, link lines to add, the right-click menu).

#include <cstddef>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

struct App;
struct BoardResponse;

// `group_focused`: the board's tab group is the focused one.
void board_tab_ui(App& app, std::size_t board, const ImRect& area, bool group_focused, double now);
// The response's steps in order: tray click, card to open, link line, link, commands, menu.
void act_on_board_response(App& app, std::size_t board, BoardResponse response, double now);

}  // namespace tavrik
