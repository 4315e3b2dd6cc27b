#pragma once
// The minimap: a 96-point overview of the whole note beside the scrollbar, 3 points per line
// of text and a picture's shown height at the same scale, with the viewing window over the
// lines on screen. It never lays out text: bars come from character counts. It fades in while
// the user scrolls or points at it and out 1.2 seconds after the last scroll.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "shared/units.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

class Rope;
struct ParsedLine;
namespace note_layout {
class PictureSource;
}

inline constexpr float minimap_line_height = 3.0f;
inline constexpr double minimap_linger = 1.2;
inline constexpr float minimap_fade_time = 0.18f;

struct MinimapPictureLine {
    bool picture = false;
    std::optional<Color32> colour;
};

struct MinimapTable {
    // One top per line and the total after them.
    std::vector<float> tops;
    std::vector<MinimapPictureLine> pictures;
    bool valid = false;
    std::uint64_t edit_version = 0;
    std::uint64_t picture_generation = 0;

    std::size_t line_count() const { return pictures.size(); }
    float total() const { return tops.empty() ? 0.0f : tops.back(); }
    float height(std::size_t line) const { return tops[line + 1] - tops[line]; }
};

// A picture of natural size (w, h), shown at the embed's width option (or its natural width)
// limited to the line width, at the minimap's scale where a text line (font size × 1.45) is 3.
float minimap_picture_height(float font_size, float line_width, std::optional<float> width_option,
                             float natural_width, float natural_height);

// The picture store's generation; 0 without a store.
std::uint64_t minimap_picture_generation(const note_layout::PictureSource* pictures);
bool minimap_table_stale(const MinimapTable& table, std::size_t line_count, std::uint64_t edit_version,
                         std::uint64_t picture_generation);
MinimapTable build_minimap_table(const Rope& rope, const std::vector<ParsedLine>& lines,
                                 note_layout::PictureSource* pictures, float font_size, float line_width,
                                 std::uint64_t edit_version);

// The lines with some part in [from, to).
std::pair<std::size_t, std::size_t> minimap_lines_between(const MinimapTable& table, float from, float to);

// The viewing window and the minimap's own scroll, in minimap points.
struct MinimapView {
    float offset = 0.0f;
    float window_top = 0.0f;
    float window_bottom = 0.0f;
    float window_height = 1.0f;
    float total = 0.0f;
};

// The first and last visible blocks' lines with the fraction of each above the track's top
// resp. bottom edge.
struct VisibleSpan {
    std::size_t first_line = 0;
    float first_hidden = 0.0f;
    std::size_t last_line = 0;
    float last_above_bottom = 1.0f;
};

MinimapView minimap_view(const MinimapTable& table, const VisibleSpan& span, float track_height);

// Minimap clicks and drags: the grab when a drag starts, then the line and the fraction within
// it that the view's top goes to.
float minimap_grab(const MinimapView& view, float track_top, float pointer_y);
struct MinimapTarget {
    std::size_t line = 0;
    float within = 0.0f;
};
std::optional<MinimapTarget> minimap_drag_target(const MinimapTable& table, const MinimapView& view,
                                                 float track_top, float track_height, float pointer_y,
                                                 float grab);

// Whether the minimap wants to be shown, and when to look again while only the linger after
// the last scroll keeps it.
struct MinimapShow {
    bool want = false;
    std::optional<double> repaint_after;
};
MinimapShow minimap_show(bool setting_on, bool minimap_hovered, bool scrollbar_hovered, bool dragging,
                         double now, double last_scroll);

// The bar of one text line: none for a blank line or a bar of no length.
struct MinimapBar {
    ImRect rect;
    Color32 colour;
};
std::optional<MinimapBar> minimap_text_bar(std::string_view text, std::uint8_t kind, std::uint8_t align,
                                           float right, float y, const Theme& theme);

void paint_minimap(ImDrawList* dl, const ImRect& editor, const MinimapTable& table, const MinimapView& view,
                   bool window_shown, const Rope& rope, const std::vector<ParsedLine>& lines,
                   const Theme& theme, float opacity);

}  // namespace tavrik
