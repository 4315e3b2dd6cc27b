#include "core/view_data/drawing.h"

#include <array>
#include <cmath>
#include <string>

#include "fs/fs_error.h"

namespace tavrik::view_data {

namespace {

constexpr std::array<std::string_view, 8> kShapeNames{"line", "path", "polygon", "circle",
                                                      "dot",  "rect", "fill_rect", "arc"};

std::size_t point_count(const Shape& s) {
    return s.kind == ShapeKind::Path || s.kind == ShapeKind::Polygon ? s.points.size() : 2;
}

bool geometry_fits(const Shape& s) {
    constexpr float low = -static_cast<float>(ICON_MARGIN), high = static_cast<float>(ICON_BOX + ICON_MARGIN);
    for (const ViewPoint& p : s.points) {
        if (!in_view_range(p.x, low, high) || !in_view_range(p.y, low, high)) return false;
    }
    if (!in_view_range(s.width, 0.0f, high)) return false;
    switch (s.kind) {
    case ShapeKind::Path: return s.points.size() >= 2;
    case ShapeKind::Polygon: return s.points.size() >= 3;
    case ShapeKind::Circle:
    case ShapeKind::Dot: return in_view_range(s.radius, 0.0f, high);
    case ShapeKind::Rect:
    case ShapeKind::FillRect: return in_view_range(s.corner, 0.0f, high);
    case ShapeKind::Arc: return in_view_range(s.radius, 0.0f, high) && std::isfinite(s.start) && std::isfinite(s.sweep);
    case ShapeKind::Line: return true;
    }
    return true;
}

}  // namespace

std::string_view shape_kind_name(ShapeKind kind) { return kShapeNames[static_cast<std::size_t>(kind)]; }

Result<Shape> parse_shape(const PlainData& data) {
    const ValueMap* object = data.as_map();
    if (!object) return make_error("a shape is an object, like canvas::line([2, 2], [14, 14])");
    auto kind_entry = object->find("kind");
    const std::string* kind = kind_entry == object->end() ? nullptr : kind_entry->second.as_text();
    if (!kind) return make_error("a shape needs its kind");
    Shape s;
    bool known = false;
    for (std::size_t i = 0; i < kShapeNames.size() && !known; ++i) {
        if (kShapeNames[i] == *kind) {
            s.kind = static_cast<ShapeKind>(i);
            known = true;
        }
    }
    if (!known) return make_error("there's no shape called " + curly_quoted(*kind));
    const std::string prefix = "a " + *kind + " needs its ";
    auto find = [&](std::string_view key) -> const PlainData* {
        auto found = object->find(key);
        return found == object->end() ? nullptr : &found->second;
    };
    auto point = [&](std::string_view key) -> Result<void> {
        const PlainData* v = find(key);
        std::optional<ViewPoint> p = v ? read_view_point(*v) : std::nullopt;
        if (!p) return make_error(prefix + std::string(key) + ", as [x, y]");
        s.points.push_back(*p);
        return {};
    };
    auto number = [&](std::string_view key, float& out, bool required) -> Result<void> {
        const PlainData* v = find(key);
        if (!v && !required) return {};
        if (!v || !v->is_number()) return make_error(prefix + std::string(key) + ", a number");
        out = static_cast<float>(value_number(*v));
        return {};
    };
    auto points = [&]() -> Result<void> {
        const PlainData* v = find("points");
        const ValueList* list = v ? v->as_list() : nullptr;
        const Error bad = make_error(prefix + "points: [[x, y], …]");
        if (!list) return bad;
        for (const PlainData& item : *list) {
            std::optional<ViewPoint> p = read_view_point(item);
            if (!p) return bad;
            s.points.push_back(*p);
        }
        return {};
    };
    Result<void> r;
    switch (s.kind) {
    case ShapeKind::Line:
        r = point("from");
        if (r) r = point("to");
        break;
    case ShapeKind::Path:
        r = points();
        if (const PlainData* closed = find("closed"); closed && closed->as_bool()) s.closed = *closed->as_bool();
        break;
    case ShapeKind::Polygon: r = points(); break;
    case ShapeKind::Circle:
    case ShapeKind::Dot:
        r = point("center");
        if (r) r = number("radius", s.radius, true);
        break;
    case ShapeKind::Rect:
    case ShapeKind::FillRect:
        r = point("min");
        if (r) r = point("max");
        if (r) r = number("corner", s.corner, false);
        break;
    case ShapeKind::Arc:
        r = point("center");
        if (r) r = number("radius", s.radius, true);
        if (r) r = number("start", s.start, true);
        if (r) r = number("sweep", s.sweep, true);
        break;
    }
    if (r) r = number("width", s.width, false);
    if (!r) return std::move(r).take_error();
    if (const PlainData* motion = find("motion")) {
        Result<Motion> m = parse_motion(*motion);
        if (!m) return std::move(m).take_error();
        s.motion = std::move(*m);
    }
    return s;
}

Result<std::vector<Shape>> parse_drawing(const PlainData& data) {
    const ValueList* list = data.as_list();
    if (!list) return make_error("a drawing is a list of shapes");
    std::vector<Shape> shapes;
    shapes.reserve(std::min(list->size(), MAX_ICON_SHAPES + 1));
    for (const PlainData& item : *list) {
        Result<Shape> shape = parse_shape(item);
        if (!shape) return std::move(shape).take_error();
        shapes.push_back(std::move(*shape));
    }
    if (auto r = check_icon_drawing(shapes); !r) return std::move(r).take_error();
    return shapes;
}

Result<void> check_icon_drawing(const std::vector<Shape>& shapes) {
    if (shapes.size() > MAX_ICON_SHAPES)
        return make_error("an icon has " + std::to_string(shapes.size()) + " shapes; " +
                          std::to_string(MAX_ICON_SHAPES) + " at most");
    std::size_t points = 0;
    for (const Shape& s : shapes) points += point_count(s);
    if (points > MAX_ICON_POINTS)
        return make_error("an icon has " + std::to_string(points) + " points; " + std::to_string(MAX_ICON_POINTS) +
                          " at most");
    for (const Shape& s : shapes) {
        if (!geometry_fits(s))
            return make_error("a shape is outside the icon's 16 by 16 box, or isn't numbers: " +
                              std::string(shape_kind_name(s.kind)));
        if (s.motion) {
            if (auto r = check_motion(*s.motion); !r) return r;
        }
    }
    return {};
}

}  // namespace tavrik::view_data
