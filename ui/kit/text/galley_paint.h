#pragma once

#include <imgui.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

// Paints the galley with its top-left at `pos`; sections in the placeholder colour take
// `fallback`. A galley laid out with an older atlas is laid out again before painting.
void paint_galley(ImDrawList* draw_list, ImVec2 pos, const Galley& galley, Color32 fallback);
void paint_galley(ImDrawList* draw_list, ImVec2 pos, const GalleyPtr& galley, Color32 fallback);

}  // namespace tavrik
