#pragma once
// The editor's thin scrollbar on its right edge: the strips it and the minimap take, the thumb
// (from the top line and the bottom scroll limit, never shorter than 28 points), dragging it,
// and painting it. The editor scrolls by lines, so positions are a line and an offset into that
// line's block.

#include <cstdint>
#include <functional>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/view/scroll_limit.h"
#include "shared/units.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

inline constexpr float scrollbar_strip_width = 12.0f;
inline constexpr float minimap_strip_width = 96.0f;
inline constexpr float scrollbar_min_thumb = 28.0f;

// The scrollbar strip (the rightmost 12 points) and the minimap strip (the 96 to its left).
ImRect scrollbar_strip(const ImRect& editor);
ImRect minimap_strip(const ImRect& editor);

// The limit as a fractional line: line + overshoot / block height, at least 0.001.
double scroll_limit_position(const ScrollLimit& stop);

struct ThumbInput {
    std::size_t line_count = 0;
    ScrollLimit stop;
    LineIdx scroll_line{0};
    float scroll_offset = 0.0f;
    float top_block_height = 0.0f;
    // The last visible block is the note's last line.
    bool last_line_visible = false;
};

struct Thumb {
    float top = 0.0f;
    float length = 0.0f;
    // False when nothing can be scrolled: at the very top, the end in view, the limit at 0.
    bool shown = true;
    ImRect rect(const ImRect& strip) const {
        return ImRect(strip.Min.x, top, strip.Max.x, top + length);
    }
};

// The thumb on a track from `track_top`, `track_height` high.
Thumb scrollbar_thumb_on(const ThumbInput& in, float track_top, float track_height);

// The grab offset when a drag starts: the pointer's distance below the thumb's top on the
// thumb, else half the thumb.
float thumb_grab(const Thumb& thumb, float pointer_y);

// The view's top while the thumb is dragged: fraction of the track times the limit, split into
// a line (at most the line count) and an offset in that line's block.
struct ScrollTop {
    LineIdx line{0};
    float offset = 0.0f;
    friend bool operator==(const ScrollTop&, const ScrollTop&) = default;
};
using BlockHeightOf = std::function<float(LineIdx)>;
ScrollTop thumb_drag_top(float pointer_y, float grab, float track_top, float track_height,
                         float thumb_length, const ScrollLimit& stop, std::size_t line_count,
                         const BlockHeightOf& block_height);

// The painted thumb: 4 points wide (6 while active), 3 in from the right edge and the ends.
ImRect thumb_paint_rect(const Thumb& thumb, float right, bool active);
Color32 thumb_colour(const Theme& theme, bool active);
void paint_thumb(ImDrawList* dl, const Thumb& thumb, float right, bool active, const Theme& theme);

}  // namespace tavrik
