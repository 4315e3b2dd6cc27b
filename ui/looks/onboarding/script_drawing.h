#pragma once
// Vector drawings that plugin scripts make for icons, some shapes moving, in a 16 × 16 box:
// the shape records, what a motion gives at a moment, and the painter that places the box in a
// square and draws the shapes in order.

#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/color32.h"
#include "ui/views/view_parts/icon_drawing.h"

namespace tavrik {

namespace script_shape {
struct Line {
    ImVec2 from, to;
};
struct Path {
    std::vector<ImVec2> points;
    bool closed = false;
};
struct Polygon {
    std::vector<ImVec2> points;  // always filled
};
struct Circle {
    ImVec2 center;
    float radius = 0.0f;
    bool fill = false;
};
struct Rect {
    ImVec2 min, max;
    float corner = 0.0f;
    bool fill = false;
};
struct Arc {
    ImVec2 center;
    float radius = 0.0f;
    float start = 0.0f;  // radians
    float sweep = 0.0f;  // radians
};
}  // namespace script_shape

using ShapeGeometry = std::variant<script_shape::Line, script_shape::Path, script_shape::Polygon,
                                   script_shape::Circle, script_shape::Rect, script_shape::Arc>;

// A shape's motion as a script describes it.
struct Motion {
    enum class Kind : std::uint8_t { Spin, Sway, Pulse, Bob, Drift, Fade, Blink, Keys };
    Kind kind = Kind::Spin;
    double delay = 0.0;
    double period = 1.0;
    float angle = 0.0f;
    float amount = 0.0f;
    ImVec2 offset{0, 0};
    float low = 0.0f;
    ImVec2 origin{8, 8};
    std::shared_ptr<const icon_drawing::Keys> keys;  // the tracks of a Keys motion
};

struct Shape {
    ShapeGeometry geometry;
    float width = 1.0f;  // of its line, in points; 0 or less: no line
    std::optional<Motion> motion;
};

// What a motion gives at one moment, in icon units.
struct MotionState {
    ImVec2 origin{8, 8};
    ImVec2 shift{0, 0};
    float turn = 0.0f;
    float grow = 1.0f;
    float alpha = 1.0f;
    float trace = 1.0f;  // the fraction of the shape's line drawn
};

// Works motions out.
class MotionStates {
public:
    virtual ~MotionStates() = default;
    virtual MotionState state(const Motion& motion, double t) const = 0;
};
// The poses of the plugin views' icon motions (`motion_pose`); a keyframed motion without its
// tracks stands in its rest pose.
const MotionStates& motion_poses();

// Draws the drawing's 16 × 16 box centred in `square` at t seconds. Shapes whose placed points
// or lengths are not finite are skipped.
void paint_script_drawing(std::span<const Shape> drawing, ImDrawList* painter, const ImRect& square, Color32 colour,
                          double t, const MotionStates& motions = motion_poses());

}  // namespace tavrik
