#pragma once
// Laid-out texts painted at their own opacities: a piece of the welcome samples that no sample
// draws yet.

#include <algorithm>
#include <span>

#include <imgui.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

struct FadedText {
    GalleyPtr galley;
    ImVec2 at;
    float alpha = 1.0f;
};

inline void paint_faded_texts(ImDrawList* dl, Color32 tint, std::span<const FadedText> texts) {
    for (const FadedText& t : texts) {
        const int first = dl->VtxBuffer.Size;
        draw_text(dl, t.galley, t.at, tint);
        fade_painted(dl, first, std::clamp(t.alpha, 0.0f, 1.0f));
    }
}

}  // namespace tavrik
