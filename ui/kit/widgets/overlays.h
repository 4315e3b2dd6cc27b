#pragma once
// Pieces outside the normal flow of a panel: the modal backdrop, a panel's resize grip, the
// ghost card that follows a drag, the hint bubble, and a dwell timer.

#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/paint/layers.h"

namespace tavrik {

// A scrim over the screen below `top` (the window's own title bar stays reachable above it);
// true when it was clicked.
bool modal_backdrop(std::string_view id, const Theme& theme, Layer layer, float strength, float top = 0.0f);
// Opens a window over `rect` in front of everything, with no padding, border, background or
// keyboard moves, and with `extra_flags` besides; end_front_window closes it once its contents
// are drawn.
void begin_front_window(const char* name, const ImRect& rect, ImGuiWindowFlags extra_flags = 0);
void end_front_window();
Response resize_grip(Id id, const Theme& theme, float x, float top, float bottom);
void drag_ghost(const KitContext& kit, std::string_view layer_id, Icon icon, Color32 tint,
                std::string_view label, ImVec2 pointer);
float hint_bubble(const KitContext& kit, std::string_view text, float right_x, float centre_y);
// True once the condition has held for `seconds` without a break.
bool held_for(Id id, bool condition, double seconds);

}  // namespace tavrik
