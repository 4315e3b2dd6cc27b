#include "ui/looks/onboarding/script_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>


#include "ui/looks/onboarding/stroke_paths.h"
#include "ui/views/view_parts/icon_drawing.h"

namespace tavrik {
namespace {

Point2 point_of(ImVec2 p) { return {p.x, p.y}; }

class PosedMotions final : public MotionStates {
public:
    MotionState state(const Motion& motion, double t) const override {
        namespace drawn = icon_drawing;
        drawn::Motion posed;
        posed.period = static_cast<float>(motion.period);
        posed.delay = static_cast<float>(motion.delay);
        switch (motion.kind) {
            case Motion::Kind::Spin: posed.kind = drawn::motion::Spin{point_of(motion.origin)}; break;
            case Motion::Kind::Sway: posed.kind = drawn::motion::Sway{point_of(motion.origin), motion.angle}; break;
            case Motion::Kind::Pulse: posed.kind = drawn::motion::Pulse{point_of(motion.origin), motion.amount}; break;
            case Motion::Kind::Bob: posed.kind = drawn::motion::Bob{point_of(motion.offset)}; break;
            case Motion::Kind::Drift: posed.kind = drawn::motion::Drift{point_of(motion.offset)}; break;
            case Motion::Kind::Fade: posed.kind = drawn::motion::Fade{motion.low}; break;
            case Motion::Kind::Blink: posed.kind = drawn::motion::Blink{}; break;
            case Motion::Kind::Keys: posed.kind = motion.keys ? *motion.keys : drawn::Keys{}; break;
        }
        const drawn::MotionPose pose = drawn::motion_pose(posed, t);
        MotionState state;
        state.origin = ImVec2(pose.origin.x, pose.origin.y);
        state.shift = ImVec2(pose.shift.x, pose.shift.y);
        state.turn = pose.angle;
        state.grow = pose.scale;
        state.alpha = pose.alpha;
        state.trace = pose.trace;
        return state;
    }
};

bool finite(ImVec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Places icon points and lengths on screen for one shape at one moment.
struct Placer {
    MotionState state;
    ImVec2 box;
    float unit;

    ImVec2 operator()(ImVec2 p) const {
        const ImVec2 o = state.origin;
        const float x = (p.x - o.x) * state.grow;
        const float y = (p.y - o.y) * state.grow;
        const float c = std::cos(state.turn), s = std::sin(state.turn);
        const ImVec2 placed(o.x + x * c - y * s + state.shift.x, o.y + x * s + y * c + state.shift.y);
        return box + placed * unit;
    }
    float length(float l) const { return l * state.grow * unit; }
};

int arc_steps(float sweep) {
    const auto n = static_cast<int>(std::abs(sweep) / (2.0f * std::numbers::pi_v<float>) * 32.0f);
    return std::clamp(n, 2, 64);
}

std::vector<ImVec2> ring_points(ImVec2 centre, float radius, float from, float sweep, int steps) {
    std::vector<ImVec2> out;
    out.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const float a = from + sweep * static_cast<float>(i) / static_cast<float>(steps);
        out.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    return out;
}

// What one shape draws at one moment: its placed outline (for lines and tracing) and whether
// it is filled.
struct Placed {
    std::vector<ImVec2> points;  // the outline, closed ones with the first point again
    bool filled = false;
    bool closed = false;
    bool rounded_rect = false;  // an unturned Rect, drawn with its corners rounded
    float radius = 0.0f;        // circles' radius; rounded rectangles' corner
    ImVec2 centre;
};

Placed place(const ShapeGeometry& geometry, const Placer& at) {
    Placed out;
    std::visit(
        [&](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, script_shape::Line>) {
                out.points = {at(g.from), at(g.to)};
            } else if constexpr (std::is_same_v<T, script_shape::Path>) {
                for (ImVec2 p : g.points) out.points.push_back(at(p));
                out.closed = g.closed;
            } else if constexpr (std::is_same_v<T, script_shape::Polygon>) {
                for (ImVec2 p : g.points) out.points.push_back(at(p));
                out.filled = out.closed = true;
            } else if constexpr (std::is_same_v<T, script_shape::Circle>) {
                out.centre = at(g.center);
                out.radius = at.length(g.radius);
                out.filled = g.fill;
                out.points = ring_points(out.centre, out.radius, at.state.turn - std::numbers::pi_v<float> / 2.0f,
                                         2.0f * std::numbers::pi_v<float>, 32);
            } else if constexpr (std::is_same_v<T, script_shape::Rect>) {
                out.filled = g.fill;
                out.closed = true;
                out.radius = at.length(g.corner);
                out.rounded_rect = at.state.turn == 0.0f;
                out.points = {at(g.min), at(ImVec2(g.max.x, g.min.y)), at(g.max), at(ImVec2(g.min.x, g.max.y))};
            } else if constexpr (std::is_same_v<T, script_shape::Arc>) {
                out.centre = at(g.center);
                out.radius = at.length(g.radius);
                out.points = ring_points(out.centre, out.radius, at.state.turn + g.start, g.sweep, arc_steps(g.sweep));
            }
        },
        geometry);
    return out;
}

bool all_finite(const Placed& p) {
    return std::isfinite(p.radius) && finite(p.centre) && std::all_of(p.points.begin(), p.points.end(), finite);
}

void polyline(ImDrawList* dl, const std::vector<ImVec2>& points, ImU32 col, bool closed, float width) {
    if (points.size() < 2 || width <= 0.0f) return;
    dl->AddPolyline(points.data(), static_cast<int>(points.size()), col,
                    closed ? ImDrawFlags_Closed : ImDrawFlags_None, width);
}

void draw_whole(ImDrawList* dl, const ShapeGeometry& geometry, const Placed& p, ImU32 col, float width) {
    const bool line = width > 0.0f;
    if (const auto* circle = std::get_if<script_shape::Circle>(&geometry)) {
        (void)circle;
        if (p.filled)
            dl->AddCircleFilled(p.centre, p.radius, col);
        else if (line)
            dl->AddCircle(p.centre, p.radius, col, 0, width);
        return;
    }
    if (p.rounded_rect) {
        const float rounding = std::clamp(std::trunc(p.radius), 0.0f, 255.0f);
        if (p.filled)
            dl->AddRectFilled(p.points[0], p.points[2], col, rounding);
        else if (line)
            dl->AddRect(p.points[0], p.points[2], col, rounding, ImDrawFlags_None, width);
        return;
    }
    if (p.filled) {
        if (p.points.size() >= 3) dl->AddConvexPolyFilled(p.points.data(), static_cast<int>(p.points.size()), col);
        return;
    }
    polyline(dl, p.points, col, p.closed, width);
}

}  // namespace

const MotionStates& motion_poses() {
    static const PosedMotions poses;
    return poses;
}

void paint_script_drawing(std::span<const Shape> drawing, ImDrawList* painter, const ImRect& square, Color32 colour,
                          double t, const MotionStates& motions) {
    const float unit = std::min(square.GetWidth(), square.GetHeight()) / 16.0f;
    const ImVec2 box = square.GetCenter() - ImVec2(8.0f * unit, 8.0f * unit);
    for (const Shape& shape : drawing) {
        const MotionState state = shape.motion ? motions.state(*shape.motion, t) : MotionState{};
        const Color32 ink = state.alpha < 1.0f ? colour.scaled(std::max(state.alpha, 0.0f)) : colour;
        const Placed placed = place(shape.geometry, Placer{state, box, unit});
        if (!all_finite(placed) || !std::isfinite(shape.width)) continue;
        const ImU32 col = ink.to_imgui();
        if (!(state.trace < 1.0f) || placed.filled) {
            draw_whole(painter, shape.geometry, placed, col, shape.width);
            continue;
        }
        if (!(state.trace > 0.0f)) continue;
        std::vector<ImVec2> outline = placed.points;
        if (placed.closed && !outline.empty() && !std::holds_alternative<script_shape::Circle>(shape.geometry))
            outline.push_back(outline.front());
        polyline(painter, trim_path(outline, 0.0f, state.trace), col, false, shape.width);
    }
}

}  // namespace tavrik
