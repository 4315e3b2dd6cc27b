#pragma once
// Sizes and placements the kit's widgets compute before they paint: kept apart from drawing so
// that the numbers can be checked on their own.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace tavrik {

// Chips flowing in rows: row index of each chip, given chip widths and the row width. A chip
// joins a row when the row's (width + 6) sum plus its width fits.
std::vector<std::size_t> flow_rows(std::span<const float> widths, float row_width, float gap);

// Action buttons of a notice card in a text column of width `column`: each button's row and x
// offset, and the block height A.
struct ActionPlacement {
    std::vector<std::size_t> row = {};
    std::vector<float> x = {};
    float height = 0.0f;
};
ActionPlacement place_actions(std::span<const float> button_widths, float column);

// The popup list of a drop-down: where it goes against the screen rect.
struct PopupPlacement {
    ImVec2 pos = {};
    float height = 0.0f;        // M: the card's height, at most the list's
    bool scrolls = false;       // M < H
    float inner_height = 0.0f;  // the scrolling list's height when it scrolls
};
PopupPlacement place_popup(ImVec2 button_min, ImVec2 button_max, float width, float height,
                           ImVec2 screen_min, ImVec2 screen_max);

// The value a slider stores for a pointer x: snapped down to the step grid, then clamped.
float slider_value_at(float pointer_x, float track_left, float track_width, float min, float max,
                      float step);

// The stepper's text: decimals by the step (0, 1 or 2), the unit joined as given.
std::string stepper_text(float value, float step, std::string_view unit);
// The value after one press in a direction (-1 or +1), clamped to min..max.
float stepper_step(float value, int direction, float step, float min, float max);

// Text wrap width of a setting row in width W with a control of width control_width.
inline float setting_row_wrap(float w, float control_width) {
    return w - control_width - 56.0f > 80.0f ? w - control_width - 56.0f : 80.0f;
}

// Keyboard stepping of a list selection from this pass's presses.
struct SelectionStep {
    std::size_t index = 0;
    bool moved = false;
    bool arrow = false;
    bool enter = false;
    bool escape = false;
};
SelectionStep step_selection_with(std::size_t current, std::size_t count, bool up, bool down,
                                  bool enter, bool escape);

// Line paths of the swatch strip's line-style previews.
enum class LineShape : std::uint8_t { Curve = 0, Straight = 1, Elbow = 2 };
enum class LinePattern : std::uint8_t { Solid = 0, Dashed = 1, Dotted = 2 };

struct LinePath {
    std::vector<ImVec2> points = {};
    ImVec2 dir_start{1, 0};  // direction at A, used by the start arrowhead
    ImVec2 dir_end{1, 0};    // direction at B, used by the end arrowhead
};
LinePath line_style_path(LineShape shape, ImVec2 a, ImVec2 b);
// Removes `length` from the path's end (or start), dropping segments shorter than what is left.
void shorten_path_end(std::vector<ImVec2>& points, float length);
void shorten_path_start(std::vector<ImVec2>& points, float length);
// Dashes (pairs of points) of `dash` with `gap` between, starting with a dash at the start.
std::vector<std::vector<ImVec2>> dash_path(const std::vector<ImVec2>& points, float dash, float gap);
// Dot centres every `step` along the path, the first at its start.
std::vector<ImVec2> dot_path(const std::vector<ImVec2>& points, float step);
// The arrowhead's three corners: tip, then the two base corners.
struct Arrowhead {
    ImVec2 tip, left, right = {};
};
Arrowhead arrowhead(ImVec2 tip, ImVec2 dir_toward_tip);

}  // namespace tavrik
