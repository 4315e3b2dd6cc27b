#pragma once
// Sensing clicks, drags, hover and keyboard focus on a rectangle under an id, on top of
// ImGui's item and button logic.

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"

namespace tavrik {

struct Sense {
    bool click = false;
    bool drag = false;
    bool focusable = false;
    static Sense hover() { return {}; }
    static Sense clicks() { return {true, false, true}; }
    static Sense drags() { return {false, true, true}; }
    static Sense click_and_drag() { return {true, true, true}; }
};

struct Response {
    Id id = 0;
    ImRect rect;
    bool hovered = false;
    // The primary button went down on the rect in this frame.
    bool pressed = false;
    // A primary click released over the rect, or Enter/Space on the focused control.
    bool clicked = false;
    bool secondary_clicked = false;
    bool double_clicked = false;
    bool dragged = false;
    bool drag_started = false;
    bool drag_stopped = false;
    ImVec2 drag_delta{0, 0};
    bool has_focus = false;
    bool gained_focus = false;
    bool changed = false;
};

Response interact(const ImRect& rect, Id id, Sense sense);

}  // namespace tavrik
