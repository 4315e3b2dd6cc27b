#pragma once
// Everything one frame of the board editor reads of the pointer, the wheel and the keys held:
// read once, before the frame's steps, which then read only this.

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/input_event.h"
#include "ui/kit/gui/response.h"

namespace tavrik {

struct BoardInput {
    ImVec2 pointer;
    ImVec2 delta;
    ImVec2 scroll;
    Modifiers mods;
    bool space = false;
    bool middle = false;
    // Over the board's area, and the area is what the pointer hovers.
    bool over = false;
    // The primary button: held now, let go this frame, and where it went down last.
    bool primary_down = false;
    bool primary_released = false;
    ImVec2 primary_pressed_at;
};

BoardInput read_board_input(const ImRect& rect, const Response& area);

}  // namespace tavrik
