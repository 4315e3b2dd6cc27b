#pragma once
// A page of kit pieces, drawn by the window smoke test and the frame benchmark.

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/basics/kit_context.h"

namespace tavrik {

// Where some pieces landed, so a test can look for them in the rendered frame.
struct GalleryMarks {
    ImRect swatch;  // filled with the theme's accent
    ImRect card;
    ImRect title;
};

GalleryMarks draw_gallery(const KitContext& kit);

}  // namespace tavrik
