#pragma once
// The program's own vector drawing of every built-in icon. Coordinates sit on a 16 by 16
// grid centred on the rectangle; most drawings scale with the rectangle up to a side of 20
// points (plus, minus and close up to 26), the rest keep a fixed 1-point unit. Stroke widths
// are points and do not scale. A `Named` icon is drawn as its built-in fallback.

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/looks/icons/icon_canvas.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon_kind.h"

namespace tavrik {

void draw_builtin_icon(Icon icon, IconCanvas& canvas, const ImRect& rect, Color32 tint);
void draw_builtin_icon(Icon icon, ImDrawList* dl, const ImRect& rect, Color32 tint);

}  // namespace tavrik
