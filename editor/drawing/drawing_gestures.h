#pragma once
// What the pointer and the keys do to a drawing view, in world coordinates: the gestures from
// drag start to drag stop, clicks, double clicks, the keyboard commands and the end of a text
// edit. Each returns true when the drawing changed (the edit counter has moved).

#include <functional>
#include <optional>
#include <string_view>

#include "editor/drawing/drawing_view.h"

namespace tavrik {

struct DragInput {
    DrawingPoint world;   // where the press began, in the drawing
    DrawingPoint screen;  // the pointer on the screen
    bool shift = false;
    bool pan = false;  // the middle button or Space is held
    float handle_reach = 8.0f;  // screen points
    DrawingPoint canvas_min;    // the canvas rectangle's top-left corner on the screen
};

// The element kind a shape tool draws.
std::optional<ElementKind> tool_kind(DrawingTool tool);
// Shown at (x, y) world; the handle points of a box grown by 4 screen points, numbered 0
// top-left clockwise to 7 left-middle.
std::vector<DrawingPoint> handle_points(const DrawingView& view, const ElementBox& box, DrawingPoint canvas_min);
DrawingPoint to_screen(const DrawingView& view, DrawingPoint world, DrawingPoint canvas_min);
DrawingPoint to_world(const DrawingView& view, DrawingPoint screen, DrawingPoint canvas_min);

void drag_started(DrawingView& view, const DragInput& in);
void drag_moved(DrawingView& view, DrawingPoint world, DrawingPoint screen, bool shift);
bool drag_stopped(DrawingView& view, std::optional<DrawingPoint> world);

// Measures a text laid out without wrapping at a font size: width and height.
using TextMeasure = std::function<std::pair<float, float>(std::string_view text, float size)>;

bool canvas_clicked(DrawingView& view, DrawingPoint world, bool shift, const TextMeasure& measure);
bool canvas_double_clicked(DrawingView& view, DrawingPoint world, const TextMeasure& measure);
// Ends the text edit: writes the typed text, removes a text left blank, takes back the undo
// step of an edit that changed nothing.
bool finish_text_edit(DrawingView& view, const TextMeasure& measure);

bool delete_selection(DrawingView& view);
// Copies of the selection and the texts bound in it, 10 right and down, on top, selected.
bool duplicate_selection(DrawingView& view);
void select_all_elements(DrawingView& view);
// Style values applied to the selection in one undo step; the view's style takes them.
bool apply_style(DrawingView& view, const DrawingStyle& style);

// The largest font size the editor lays text out at.
inline constexpr float kDrawingMaxFontSize = 256.0f;

}  // namespace tavrik
