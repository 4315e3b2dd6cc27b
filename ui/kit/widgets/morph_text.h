#pragma once
// A label cut with "…" that, once the pointer has rested on it for a moment, grows a floating
// pill out of its own box showing the whole text above everything else; the pill shrinks back
// when the pointer leaves. The pill stays 6 points inside the window's sides.

#include <string_view>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

struct MorphLabel {
    Id id = 0;  // keys the hover timer, the animation and the pill
    std::string_view text;
    ImVec2 anchor;  // y: the label's vertical centre; x: its left edge, or right when align_right
    float size = 13.0f;
    float weight = 450.0f;
    Color32 color;
    float max_width = 0.0f;
    bool align_right = false;
};

// Seconds the pointer rests before the pill opens, and the pill's opening time.
inline constexpr double morph_rest_seconds = 0.3;
inline constexpr float morph_open_seconds = 0.2f;

// Where the pill ends up for a whole text of fw × fh: grown 7 by 3 around it, moved inside the
// window's sides (6 points in) when it would cross them.
ImRect morph_end_box(ImVec2 anchor, float fw, float fh, bool align_right, float window_width);
// The pill at opening t (0 closed, 1 open): each edge from `start` to `end`, the corner radius
// from 4 to half the height, rounded.
struct MorphPill {
    ImRect box;
    float radius = 0.0f;
};
MorphPill morph_pill(const ImRect& start, const ImRect& end, float t);

void morph_label(const MorphLabel& label, ImDrawList* painter, const Theme& theme, const FontFace& face,
                 bool hovered);

}  // namespace tavrik
