#pragma once
// The paper clip, the bell and the crossed-out bell: stroked outlines computed from fixed
// points on the icon grid (unit min(width, height, 20) / 16, origin at the rectangle's
// centre), every stroke 1.4 points wide whatever the size.

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/looks/icons/icon_canvas.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

void draw_attachment_icon(IconCanvas& canvas, const ImRect& rect, Color32 tint);
void draw_bell_icon(IconCanvas& canvas, const ImRect& rect, Color32 tint);
void draw_bell_off_icon(IconCanvas& canvas, const ImRect& rect, Color32 tint);

}  // namespace tavrik
