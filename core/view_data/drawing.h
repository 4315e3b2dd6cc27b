#pragma once
// A script-drawn icon read from plain data: a list of shape objects (as `canvas::line` and
// the other shape functions make them), each with an optional motion, checked against an
// icon's limits: 64 shapes, 512 points, everything inside the 16 by 16 box with a margin of 4.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/value/value.h"
#include "core/view_data/motion.h"
#include "core/view_data/view_numbers.h"
#include "shared/result.h"

namespace tavrik::view_data {

enum class ShapeKind : std::uint8_t { Line, Path, Polygon, Circle, Dot, Rect, FillRect, Arc };

struct Shape {
    ShapeKind kind = ShapeKind::Line;
    // line: from, to; path, polygon: its points; circle, dot, arc: the centre;
    // rect, fill_rect: min, max.
    std::vector<ViewPoint> points;
    float radius = 0.0f;
    float start = 0.0f, sweep = 0.0f;  // arc, radians
    float corner = 0.0f;               // rect, fill_rect
    float width = 1.4f;
    bool closed = false;  // path
    std::optional<Motion> motion;
};

inline constexpr std::size_t MAX_ICON_SHAPES = 64;
inline constexpr std::size_t MAX_ICON_POINTS = 512;
// The icon's box is ICON_BOX points square; a coordinate may lie ICON_MARGIN outside it, and a
// radius, corner or width be at most ICON_BOX + ICON_MARGIN.
inline constexpr int ICON_BOX = 16;
inline constexpr int ICON_MARGIN = 4;

std::string_view shape_kind_name(ShapeKind kind);

// One shape object, its motion read too.
Result<Shape> parse_shape(const PlainData& data);
// A list of shapes, read and then checked with `check_icon_drawing`.
Result<std::vector<Shape>> parse_drawing(const PlainData& data);
// The icon's limits, shape count and points first, then each shape's geometry and motion.
Result<void> check_icon_drawing(const std::vector<Shape>& shapes);

}  // namespace tavrik::view_data
