#pragma once
// The hello greeting of an empty window and of the tour's first page: "hello" written by hand in
// one stroke, the stroke wiped away from its start while the name drops in letter by letter,
// and a caret that blinks after the name and fades. A pure function of the time the caller
// keeps: the animation is over at 4.9 s and from then on only the name stands.

#include <array>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

inline constexpr double hello_seconds = 4.9;

// The control points of the handwritten word, in a box about 374 × 200, y downwards.
extern const std::array<ImVec2, 72> HELLO_STROKE;

// The smooth, slanted stroke, made once per process.
struct HelloPath {
    std::vector<ImVec2> points;
    std::vector<float> lengths;  // stroke length from the first point to each point
    std::vector<float> reach;    // the largest x up to each point
    ImRect bounds;
};
const HelloPath& hello_path();

// The colour at x between a rectangle's left and right edges, from a to b, times `fade`.
Color32 stroke_gradient(float left, float right, Color32 a, Color32 b, float fade, float x);

// Draws the greeting for `name` (blank: "tavrik") into `rect` at t seconds.
void hello_screen(const KitContext& kit, ImDrawList* painter, const ImRect& rect, std::string_view name,
                  double t);

}  // namespace tavrik
