#include "editor/scroll/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/paint/shapes.h"

namespace tavrik {

ImRect scrollbar_strip(const ImRect& e) {
    return ImRect(e.Max.x - scrollbar_strip_width, e.Min.y, e.Max.x, e.Max.y);
}

ImRect minimap_strip(const ImRect& e) {
    return ImRect(e.Max.x - scrollbar_strip_width - minimap_strip_width, e.Min.y,
                  e.Max.x - scrollbar_strip_width, e.Max.y);
}

double scroll_limit_position(const ScrollLimit& stop) {
    const double limit = static_cast<double>(stop.line.value) +
                         static_cast<double>(stop.overshoot) / std::max(stop.block_height, 1.0f);
    return std::max(limit, 0.001);
}

Thumb scrollbar_thumb_on(const ThumbInput& in, float track_top, float track_height) {
    const double total = static_cast<double>(in.line_count) + 1.0;
    const double limit = scroll_limit_position(in.stop);
    const double visible = (total - limit) / total;
    const double position =
        (static_cast<double>(in.scroll_offset) / std::max(in.top_block_height, 1.0f) +
         static_cast<double>(in.scroll_line.value)) / limit;
    Thumb t;
    const float h = std::max(track_height, 0.0f);
    t.length = std::min(std::max(h * static_cast<float>(std::clamp(visible, 0.05, 1.0)), scrollbar_min_thumb), h);
    t.top = track_top + static_cast<float>(std::clamp(position, 0.0, 1.0)) * (h - t.length);
    const bool at_top = in.scroll_line.value == 0 && in.scroll_offset == 0.0f;
    const bool no_limit = in.stop.line.value == 0 && in.stop.overshoot == 0.0f;
    t.shown = !(at_top && in.last_line_visible && no_limit);
    return t;
}

float thumb_grab(const Thumb& thumb, float pointer_y) {
    if (pointer_y >= thumb.top && pointer_y <= thumb.top + thumb.length) return pointer_y - thumb.top;
    return thumb.length * 0.5f;
}

ScrollTop thumb_drag_top(float pointer_y, float grab, float track_top, float track_height,
                         float thumb_length, const ScrollLimit& stop, std::size_t line_count,
                         const BlockHeightOf& block_height) {
    const float fraction =
        std::clamp((pointer_y - grab - track_top) / std::max(track_height - thumb_length, 1.0f), 0.0f, 1.0f);
    const double limit = static_cast<double>(stop.line.value) +
                         static_cast<double>(stop.overshoot) / std::max(stop.block_height, 1.0f);
    const double position = static_cast<double>(fraction) * limit;
    const double whole = std::floor(position);
    ScrollTop top;
    top.line = LineIdx{std::min<std::uint64_t>(static_cast<std::uint64_t>(whole), line_count)};
    const float h = block_height ? block_height(top.line) : 0.0f;
    top.offset = h * static_cast<float>(position - whole);
    return top;
}

ImRect thumb_paint_rect(const Thumb& thumb, float right, bool active) {
    return ImRect(right - 3.0f - (active ? 6.0f : 4.0f), thumb.top + 3.0f, right - 3.0f,
                  thumb.top + thumb.length - 3.0f);
}

Color32 thumb_colour(const Theme& theme, bool active) {
    return (active ? theme.text_muted : theme.text_faint).scaled(0.6f);
}

void paint_thumb(ImDrawList* dl, const Thumb& thumb, float right, bool active, const Theme& theme) {
    if (!thumb.shown) return;
    fill_rect(dl, thumb_paint_rect(thumb, right, active), CornerRadii::same(3.0f), thumb_colour(theme, active));
}

}  // namespace tavrik
