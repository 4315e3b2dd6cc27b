#pragma once
// Icons a plugin's script draws: shapes in a 16 by 16 box, each maybe moving, read from the
// script's plain data, checked against the limits a drawing must meet, and the pose a motion
// gives a shape at a moment.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/value/value.h"
#include "shared/result.h"
#include "ui/views/view_parts/enter_motion.h"

namespace tavrik::icon_drawing {

inline constexpr std::size_t kMaxShapes = 64;
inline constexpr std::size_t kMaxPoints = 512;
inline constexpr std::size_t kMaxKeys = 64;

namespace shape {
struct Line {
    Point2 from, to;
};
struct Path {
    std::vector<Point2> points;
    bool closed = false;
};
struct Polygon {
    std::vector<Point2> points;
};
struct Circle {
    Point2 center;
    float radius = 0.0f;
    bool fill = false;
};
struct Rect {
    Point2 min, max;
    float corner = 0.0f;
    bool fill = false;
};
struct Arc {
    Point2 center;
    float radius = 0.0f, start = 0.0f, sweep = 0.0f;
};
}  // namespace shape
using ShapeKind = std::variant<shape::Line, shape::Path, shape::Polygon, shape::Circle, shape::Rect, shape::Arc>;

enum class Repeat : std::uint8_t { Once, Loop, Bounce };

struct Keys {
    Point2 origin{8, 8};
    std::vector<PairTrackKey> shift;
    std::vector<TrackKey> turn, grow, alpha, trace;
    Repeat repeat = Repeat::Loop;
};

namespace motion {
struct Spin {
    Point2 origin;
};
struct Sway {
    Point2 origin;
    float angle = 0.0f;
};
struct Pulse {
    Point2 origin;
    float amount = 0.0f;
};
struct Bob {
    Point2 by;
};
struct Drift {
    Point2 by;
};
struct Fade {
    float low = 0.0f;
};
struct Blink {};
}  // namespace motion
using MotionKind = std::variant<motion::Spin, motion::Sway, motion::Pulse, motion::Bob, motion::Drift, motion::Fade,
                                motion::Blink, Keys>;

struct Motion {
    MotionKind kind;
    float period = 1.0f;
    float delay = 0.0f;
};

struct Shape {
    ShapeKind kind;
    std::optional<Motion> motion;
    float width = 1.4f;
};

// What a motion gives a shape at one moment; the default is the rest pose.
struct MotionPose {
    Point2 origin{8, 8};
    Point2 shift{0, 0};
    float angle = 0.0f;
    float scale = 1.0f;
    float alpha = 1.0f;
    float trace = 1.0f;
};

// A drawing read and checked, or the sentence saying why not.
Result<std::vector<Shape>> parse_drawing(const PlainData& value);
Result<Shape> parse_shape(const PlainData& value);
Result<Motion> parse_motion(const PlainData& value);
Result<Keys> parse_keys_motion(const ValueMap& object);
std::optional<Point2> read_point_field(const ValueMap& object, std::string_view field);
Result<std::vector<Point2>> read_shape_points(const ValueMap& object, std::string_view kind);

// The limits of a drawing and of one motion.
Result<void> check_icon_drawing(const std::vector<Shape>& drawing);
Result<void> check_motion(const Motion& motion);

// The pose at t seconds on the icon's clock.
MotionPose motion_pose(const Motion& motion, double t);
MotionPose keys_pose(const Keys& keys, double x);

// "Line { from: [2.0, 2.0], to: [30.0, 14.0] }" and "Motion { kind: Blink, period: 1.0, delay: 0.0 }".
std::string shape_debug_text(const ShapeKind& kind);
std::string motion_debug_text(const Motion& motion);

}  // namespace tavrik::icon_drawing
