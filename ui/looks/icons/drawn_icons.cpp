#include "ui/looks/icons/drawn_icons.h"

#include <memory>
#include <vector>

#include "shared/overloaded.h"
#include "ui/looks/icons/plugin_icons.h"
#include "ui/looks/onboarding/script_drawing.h"
#include "ui/views/view_parts/icon_drawing.h"

namespace tavrik {
namespace {

ImVec2 at(Point2 p) { return ImVec2(p.x, p.y); }

std::vector<ImVec2> points_of(const std::vector<Point2>& points) {
    std::vector<ImVec2> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(at(p));
    return out;
}

namespace drawn = icon_drawing;

Motion painter_motion(const drawn::Motion& motion) {
    Motion out;
    out.period = motion.period;
    out.delay = motion.delay;
    std::visit(Overloaded{
                   [&](const drawn::motion::Spin& m) { out.kind = Motion::Kind::Spin, out.origin = at(m.origin); },
                   [&](const drawn::motion::Sway& m) { out.kind = Motion::Kind::Sway, out.origin = at(m.origin), out.angle = m.angle; },
                   [&](const drawn::motion::Pulse& m) { out.kind = Motion::Kind::Pulse, out.origin = at(m.origin), out.amount = m.amount; },
                   [&](const drawn::motion::Bob& m) { out.kind = Motion::Kind::Bob, out.offset = at(m.by); },
                   [&](const drawn::motion::Drift& m) { out.kind = Motion::Kind::Drift, out.offset = at(m.by); },
                   [&](const drawn::motion::Fade& m) { out.kind = Motion::Kind::Fade, out.low = m.low; },
                   [&](const drawn::motion::Blink&) { out.kind = Motion::Kind::Blink; },
                   [&](const drawn::Keys& k) {
                       out.kind = Motion::Kind::Keys;
                       out.origin = at(k.origin);
                       out.keys = std::make_shared<const drawn::Keys>(k);
                   },
               },
               motion.kind);
    return out;
}

Shape painter_shape(const drawn::Shape& shape) {
    Shape out;
    out.width = shape.width;
    out.geometry = std::visit(
        Overloaded{
            [](const drawn::shape::Line& s) -> ShapeGeometry { return script_shape::Line{at(s.from), at(s.to)}; },
            [](const drawn::shape::Path& s) -> ShapeGeometry { return script_shape::Path{points_of(s.points), s.closed}; },
            [](const drawn::shape::Polygon& s) -> ShapeGeometry { return script_shape::Polygon{points_of(s.points)}; },
            [](const drawn::shape::Circle& s) -> ShapeGeometry { return script_shape::Circle{at(s.center), s.radius, s.fill}; },
            [](const drawn::shape::Rect& s) -> ShapeGeometry { return script_shape::Rect{at(s.min), at(s.max), s.corner, s.fill}; },
            [](const drawn::shape::Arc& s) -> ShapeGeometry { return script_shape::Arc{at(s.center), s.radius, s.start, s.sweep}; },
        },
        shape.kind);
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
    auto shapes = icon_drawing::parse_drawing(drawing);
    if (!shapes) return std::move(shapes).take_error();
    std::vector<Shape> painted;
    for (const icon_drawing::Shape& shape : *shapes) painted.push_back(painter_shape(shape));
    return register_script_icon(name, std::make_shared<const DrawnIcon>(std::move(painted)), fallback);
}

}  // namespace tavrik
