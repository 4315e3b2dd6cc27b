#include "editor/board/board_input.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {

BoardInput read_board_input(const ImRect& rect, const Response& area) {
    const ImGuiIO& io = ImGui::GetIO();
    BoardInput in;
    in.pointer = io.MousePos;
    in.delta = io.MouseDelta;
    in.mods = gui().modifiers();
    in.space = ImGui::IsKeyDown(ImGuiKey_Space);
    in.middle = io.MouseDown[2];
    for (const InputEvent& e : gui().events()) {
        if (e.kind == InputEvent::Kind::Scroll) in.scroll += ImVec2(e.delta.x, e.delta.y);
    }
    in.over = ImGui::IsMousePosValid(&io.MousePos) && rect.Contains(in.pointer) && area.hovered;
    in.primary_down = io.MouseDown[0];
    in.primary_released = io.MouseReleased[0];
    in.primary_pressed_at = io.MouseClickedPos[0];
    return in;
}

}  // namespace tavrik
