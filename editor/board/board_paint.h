#pragma once
// The board's own painting, below the editors in place and the marks: the dot grid, the
// groups, the arrows and the cards, each only where it can show in the board's rectangle.

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/board/board_view.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

struct BoardParams;

// What every painter of a frame shares: `t` the card text size, `r` the card corner radius,
// `w` the arrow width, all at the frame's zoom.
struct Paint {
    ImDrawList* dl;
    const Theme& theme;
    KitContext kit;
    const ImRect& rect;
    float t, r, w;
};

void paint_grid(const BoardView& view, const Paint& p);
void paint_groups(const BoardView& view, const Paint& p);
void paint_arrows(const BoardView& view, const Paint& p);
void paint_cards(BoardView& view, const BoardParams& params, const Paint& p);

}  // namespace tavrik
