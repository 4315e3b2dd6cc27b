#include "ui/looks/icons/drawn_icons.h"

#include <memory>
#include <vector>

#include "core/view_data/drawing.h"
#include "ui/looks/icons/plugin_icons.h"
#include "ui/looks/onboarding/script_drawing.h"
#include "ui/views/view_parts/icon_drawing.h"

namespace tavrik {
namespace {

namespace vd = view_data;

ImVec2 at(vd::ViewPoint p) { return ImVec2(p.x, p.y); }

std::vector<ImVec2> points_of(const std::vector<vd::ViewPoint>& points) {
    std::vector<ImVec2> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(at(p));
    return out;
}

std::vector<TrackKey> track_of(const std::vector<vd::MotionKey>& keys) {
    std::vector<TrackKey> out;
    out.reserve(keys.size());
    for (const vd::MotionKey& k : keys) out.push_back({k.time, k.x, k.ease});
    return out;
}

// The tracks of a keys motion, as the painter's poses take them.
icon_drawing::Keys keys_of(const vd::Motion& motion) {
    icon_drawing::Keys keys;
    keys.origin = {motion.origin_x, motion.origin_y};
    for (const vd::MotionKey& k : motion.keys.shift) keys.shift.push_back({k.time, k.x, k.y, k.ease});
    keys.turn = track_of(motion.keys.turn);
    keys.grow = track_of(motion.keys.grow);
    keys.alpha = track_of(motion.keys.alpha);
    keys.trace = track_of(motion.keys.trace);
    switch (motion.keys.repeat) {
        case vd::MotionRepeat::Once: keys.repeat = icon_drawing::Repeat::Once; break;
        case vd::MotionRepeat::Loop: keys.repeat = icon_drawing::Repeat::Loop; break;
        case vd::MotionRepeat::Bounce: keys.repeat = icon_drawing::Repeat::Bounce; break;
    }
    return keys;
}

Motion painter_motion(const vd::Motion& motion) {
    Motion out;
    out.period = motion.period;
    out.delay = motion.delay;
    out.origin = ImVec2(motion.origin_x, motion.origin_y);
    out.angle = motion.angle;
    out.amount = motion.amount;
    out.offset = ImVec2(motion.by_x, motion.by_y);
    out.low = motion.low;
    switch (motion.kind) {
        case vd::MotionKind::Spin: out.kind = Motion::Kind::Spin; break;
        case vd::MotionKind::Sway: out.kind = Motion::Kind::Sway; break;
        case vd::MotionKind::Pulse: out.kind = Motion::Kind::Pulse; break;
        case vd::MotionKind::Bob: out.kind = Motion::Kind::Bob; break;
        case vd::MotionKind::Drift: out.kind = Motion::Kind::Drift; break;
        case vd::MotionKind::Fade: out.kind = Motion::Kind::Fade; break;
        case vd::MotionKind::Blink: out.kind = Motion::Kind::Blink; break;
        case vd::MotionKind::Keys:
            out.kind = Motion::Kind::Keys;
            out.keys = std::make_shared<const icon_drawing::Keys>(keys_of(motion));
            break;
    }
    return out;
}

Shape painter_shape(const vd::Shape& shape) {
    Shape out;
    out.width = shape.width;
    auto point = [&](std::size_t i) { return i < shape.points.size() ? at(shape.points[i]) : ImVec2(8, 8); };
    switch (shape.kind) {
        case vd::ShapeKind::Line: out.geometry = script_shape::Line{point(0), point(1)}; break;
        case vd::ShapeKind::Path: out.geometry = script_shape::Path{points_of(shape.points), shape.closed}; break;
        case vd::ShapeKind::Polygon: out.geometry = script_shape::Polygon{points_of(shape.points)}; break;
        case vd::ShapeKind::Circle:
        case vd::ShapeKind::Dot:
            out.geometry = script_shape::Circle{point(0), shape.radius, shape.kind == vd::ShapeKind::Dot};
            break;
        case vd::ShapeKind::Rect:
        case vd::ShapeKind::FillRect:
            out.geometry = script_shape::Rect{point(0), point(1), shape.corner, shape.kind == vd::ShapeKind::FillRect};
            break;
        case vd::ShapeKind::Arc: out.geometry = script_shape::Arc{point(0), shape.radius, shape.start, shape.sweep}; break;
    }
    if (shape.motion) out.motion = painter_motion(*shape.motion);
    return out;
}

class DrawnIcon final : public ScriptIconDrawing {
public:
    explicit DrawnIcon(std::vector<Shape> shapes) : shapes_(std::move(shapes)) {}
    bool has_motion() const override {
        for (const Shape& s : shapes_)
            if (s.motion) return true;
        return false;
    }
    void paint(ImDrawList* dl, const ImRect& square, Color32 tint, double seconds) const override {
        paint_script_drawing(shapes_, dl, square, tint, seconds);
    }

private:
    std::vector<Shape> shapes_;
};

}  // namespace

Result<Icon> register_drawn_icon(std::string_view name, const PlainData& drawing, Icon fallback) {
    Result<std::vector<view_data::Shape>> shapes = view_data::parse_drawing(drawing);
    if (!shapes) return std::move(shapes).take_error();
    std::vector<Shape> painted;
    painted.reserve(shapes->size());
    for (const view_data::Shape& shape : *shapes) painted.push_back(painter_shape(shape));
    return register_script_icon(name, std::make_shared<const DrawnIcon>(std::move(painted)), fallback);
}

}  // namespace tavrik
