#pragma once
// The board editor's bars, drawn over the board: the tool bar at the top and, at the bottom
// right, the zoom control with the plugins' tray before it.

#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/board/board_paint.h"
#include "editor/board/board_ui.h"
#include "editor/board/board_view.h"

namespace tavrik {

inline constexpr float kBoardMinZoom = 0.1f;
inline constexpr float kBoardMaxZoom = 2.5f;

// Draws both bars and takes their clicks (a tool picked, a zoom step, a tray button); the
// rectangles they cover, for the board to keep its cursor off them.
std::vector<ImRect> board_bars(BoardView& view, const BoardParams& params, const Paint& p);

}  // namespace tavrik
