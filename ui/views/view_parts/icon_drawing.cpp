#include "ui/views/view_parts/icon_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "shared/number.h"
#include "shared/overloaded.h"

namespace tavrik::icon_drawing {
namespace {

const PlainData* drawing_field(const ValueMap& object, std::string_view name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &it->second;
}

std::optional<float> drawing_number(const ValueMap& object, std::string_view name) {
    const PlainData* value = drawing_field(object, name);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return static_cast<float>(value_number(*value));
}

std::optional<Point2> point_of(const PlainData& value) {
    const ValueList* list = value.as_list();
    if (list == nullptr || list->size() != 2 || !(*list)[0].is_number() || !(*list)[1].is_number()) return std::nullopt;
    return Point2{static_cast<float>(value_number((*list)[0])), static_cast<float>(value_number((*list)[1]))};
}

Error needs_point(std::string_view kind, std::string_view field) {
    return make_error(fmt::format("a {} needs its {}, as [x, y]", kind, field));
}
Error needs_number(std::string_view kind, std::string_view field) {
    return make_error(fmt::format("a {} needs its {}, a number", kind, field));
}

bool in_box(Point2 p) {
    auto ok = [](float v) { return std::isfinite(v) && v >= -4.0f && v <= 20.0f; };
    return ok(p.x) && ok(p.y);
}
bool size_ok(float v) { return std::isfinite(v) && v >= 0.0f && v <= 20.0f; }
bool within(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

std::string num(float v) {
    std::string text = plain_decimal_f32(v);
    if (std::isfinite(v) && text.find('.') == std::string::npos) text += ".0";
    return text;
}
std::string pt(Point2 p) { return fmt::format("[{}, {}]", num(p.x), num(p.y)); }
std::string bool_text(bool b) { return b ? "true" : "false"; }

std::string points_text(const std::vector<Point2>& points) {
    std::string out = "[";
    for (std::size_t i = 0; i < points.size(); ++i) out += (i ? ", " : "") + pt(points[i]);
    return out + "]";
}

template <typename K>
float last_time(const std::vector<K>& track, float end) {
    return track.empty() ? end : std::max(end, track.back().at);
}

float keys_end(const Keys& keys) {
    float end = 0.0f;
    end = last_time(keys.shift, end);
    end = last_time(keys.turn, end);
    end = last_time(keys.grow, end);
    end = last_time(keys.alpha, end);
    end = last_time(keys.trace, end);
    return end;
}

template <typename Read, typename K>
Result<std::vector<K>> read_track(const ValueMap& object, std::string_view track, std::string_view what, Read read) {
    std::vector<K> out;
    const PlainData* value = drawing_field(object, track);
    if (value == nullptr) return out;
    const ValueList* list = value->as_list();
    if (list == nullptr)
        return make_error(fmt::format("keys' {} is a list of [time, {}] or [time, {}, ease]", track, what, what));
    for (const PlainData& element : *list) {
        auto key = read(element, track, what);
        if (!key) return std::move(key).take_error();
        out.push_back(*key);
    }
    return out;
}

template <typename K, typename Test>
bool track_fits(const std::vector<K>& track, Test test) {
    float previous = 0.0f;
    for (const K& key : track) {
        if (!within(key.at, 0.0f, 60.0f) || key.at < previous) return false;
        previous = key.at;
        if (!test(key)) return false;
    }
    return true;
}

}  // namespace

std::optional<Point2> read_point_field(const ValueMap& object, std::string_view field) {
    const PlainData* value = drawing_field(object, field);
    return value ? point_of(*value) : std::nullopt;
}

Result<std::vector<Point2>> read_shape_points(const ValueMap& object, std::string_view kind) {
    const PlainData* value = drawing_field(object, "points");
    const ValueList* list = value ? value->as_list() : nullptr;
    if (list == nullptr) return make_error(fmt::format("a {} needs its points: [[x, y], \u2026]", kind));
    std::vector<Point2> points;
    for (const PlainData& element : *list) {
        auto p = point_of(element);
        if (!p) return make_error(fmt::format("a {}'s points are [x, y] pairs", kind));
        points.push_back(*p);
    }
    return points;
}

Result<Keys> parse_keys_motion(const ValueMap& object) {
    static constexpr std::string_view kAllowed[] = {"kind", "origin", "repeat", "delay", "shift",
                                                    "turn", "grow",   "alpha",  "trace"};
    for (const auto& [key, value] : object)
        if (std::find(std::begin(kAllowed), std::end(kAllowed), key) == std::end(kAllowed))
            return make_error(fmt::format("keys have no track called \u201c{}\u201d: shift, turn, grow, alpha, trace", key));
    Keys keys;
    if (const PlainData* origin = drawing_field(object, "origin")) {
        auto p = point_of(*origin);
        if (!p) return make_error("keys' origin is [x, y]");
        keys.origin = *p;
    }
    if (const PlainData* repeat = drawing_field(object, "repeat")) {
        const std::string* text = repeat->as_text();
        if (text && *text == "once") keys.repeat = Repeat::Once;
        else if (text && *text == "loop") keys.repeat = Repeat::Loop;
        else if (text && *text == "bounce") keys.repeat = Repeat::Bounce;
        else return make_error("keys repeat \u201conce\u201d, \u201cloop\u201d or \u201cbounce\u201d");
    }
    auto shift = read_track<decltype(&read_pair_key), PairTrackKey>(object, "shift", "[x, y]", &read_pair_key);
    if (!shift) return std::move(shift).take_error();
    keys.shift = std::move(*shift);
    const std::pair<std::string_view, std::string_view> scalar[] = {
        {"turn", "an angle"}, {"grow", "a size"}, {"alpha", "0 to 1"}, {"trace", "0 to 1"}};
    std::vector<TrackKey>* tracks[] = {&keys.turn, &keys.grow, &keys.alpha, &keys.trace};
    for (std::size_t i = 0; i < 4; ++i) {
        auto track = read_track<decltype(&read_key), TrackKey>(object, scalar[i].first, scalar[i].second, &read_key);
        if (!track) return std::move(track).take_error();
        *tracks[i] = std::move(*track);
    }
    return keys;
}

Result<Motion> parse_motion(const PlainData& value) {
    const ValueMap* object = value.as_map();
    if (object == nullptr) return make_error("a shape's motion is an object, like canvas::spin([8, 8], 12)");
    const PlainData* kind_value = drawing_field(*object, "kind");
    if (kind_value == nullptr || kind_value->as_text() == nullptr) return make_error("a motion needs its kind");
    const std::string& kind = *kind_value->as_text();
    Motion motion;
    auto point = [&](std::string_view field) -> Result<Point2> {
        if (auto p = read_point_field(*object, field)) return *p;
        return needs_point(kind, field);
    };
    auto number = [&](std::string_view field) -> Result<float> {
        if (auto n = drawing_number(*object, field)) return *n;
        return needs_number(kind, field);
    };
    if (kind == "spin") {
        auto origin = point("origin");
        if (!origin) return std::move(origin).take_error();
        motion.kind = motion::Spin{*origin};
    } else if (kind == "sway" || kind == "pulse") {
        auto origin = point("origin");
        if (!origin) return std::move(origin).take_error();
        auto amount = number(kind == "sway" ? "angle" : "amount");
        if (!amount) return std::move(amount).take_error();
        if (kind == "sway") motion.kind = motion::Sway{*origin, *amount};
        else motion.kind = motion::Pulse{*origin, *amount};
    } else if (kind == "bob" || kind == "drift") {
        auto by = point("by");
        if (!by) return std::move(by).take_error();
        if (kind == "bob") motion.kind = motion::Bob{*by};
        else motion.kind = motion::Drift{*by};
    } else if (kind == "fade") {
        auto low = number("low");
        if (!low) return std::move(low).take_error();
        motion.kind = motion::Fade{*low};
    } else if (kind == "blink") {
        motion.kind = motion::Blink{};
    } else if (kind == "keys") {
        auto keys = parse_keys_motion(*object);
        if (!keys) return std::move(keys).take_error();
        motion.kind = std::move(*keys);
    } else {
        return make_error(fmt::format(
            "there's no motion called \u201c{}\u201d: spin, sway, pulse, bob, drift, fade, blink or keys", kind));
    }
    motion.delay = drawing_number(*object, "delay").value_or(0.0f);
    if (const Keys* keys = std::get_if<Keys>(&motion.kind)) {
        motion.period = keys_end(*keys);
    } else {
        auto period = number("period");
        if (!period) return std::move(period).take_error();
        motion.period = *period;
    }
    return motion;
}

Result<Shape> parse_shape(const PlainData& value) {
    const ValueMap* object = value.as_map();
    if (object == nullptr) return make_error("a shape is an object, like canvas::line([2, 2], [14, 14])");
    const PlainData* kind_value = drawing_field(*object, "kind");
    if (kind_value == nullptr || kind_value->as_text() == nullptr) return make_error("a shape needs its kind");
    const std::string& kind = *kind_value->as_text();
    const float corner = drawing_number(*object, "corner").value_or(0.0f);
    auto point = [&](std::string_view field) -> Result<Point2> {
        if (auto p = read_point_field(*object, field)) return *p;
        return needs_point(kind, field);
    };
    auto number = [&](std::string_view field) -> Result<float> {
        if (auto n = drawing_number(*object, field)) return *n;
        return needs_number(kind, field);
    };
#define TAVRIK_TAKE(var, expr)                                  \
    auto var##_read = (expr);                                   \
    if (!var##_read) return std::move(var##_read).take_error(); \
    const auto var = *var##_read
    Shape shape;
    if (kind == "line") {
        TAVRIK_TAKE(from, point("from"));
        TAVRIK_TAKE(to, point("to"));
        shape.kind = shape::Line{from, to};
    } else if (kind == "path" || kind == "polygon") {
        TAVRIK_TAKE(points, read_shape_points(*object, kind));
        if (kind == "path") {
            const PlainData* closed = drawing_field(*object, "closed");
            shape.kind = shape::Path{points, closed && closed->as_bool() && *closed->as_bool()};
        } else {
            shape.kind = shape::Polygon{points};
        }
    } else if (kind == "circle" || kind == "dot") {
        TAVRIK_TAKE(center, point("center"));
        TAVRIK_TAKE(radius, number("radius"));
        shape.kind = shape::Circle{center, radius, kind == "dot"};
    } else if (kind == "rect" || kind == "fill_rect") {
        TAVRIK_TAKE(min, point("min"));
        TAVRIK_TAKE(max, point("max"));
        shape.kind = shape::Rect{min, max, corner, kind == "fill_rect"};
    } else if (kind == "arc") {
        TAVRIK_TAKE(center, point("center"));
        TAVRIK_TAKE(radius, number("radius"));
        TAVRIK_TAKE(start, number("start"));
        TAVRIK_TAKE(sweep, number("sweep"));
        shape.kind = shape::Arc{center, radius, start, sweep};
    } else {
        return make_error(fmt::format("there's no shape called \u201c{}\u201d", kind));
    }
#undef TAVRIK_TAKE
    shape.width = drawing_number(*object, "width").value_or(1.4f);
    if (const PlainData* motion = drawing_field(*object, "motion")) {
        auto read = parse_motion(*motion);
        if (!read) return std::move(read).take_error();
        shape.motion = std::move(*read);
    }
    return shape;
}

Result<std::vector<Shape>> parse_drawing(const PlainData& value) {
    const ValueList* list = value.as_list();
    if (list == nullptr) return make_error("a drawing is a list of shapes");
    std::vector<Shape> drawing;
    for (const PlainData& element : *list) {
        auto shape = parse_shape(element);
        if (!shape) return std::move(shape).take_error();
        drawing.push_back(std::move(*shape));
    }
    if (auto checked = check_icon_drawing(drawing); !checked) return std::move(checked).take_error();
    return drawing;
}

Result<void> check_icon_drawing(const std::vector<Shape>& drawing) {
    if (drawing.size() > kMaxShapes)
        return make_error(fmt::format("an icon has {} shapes; {} at most", drawing.size(), kMaxShapes));
    std::size_t points = 0;
    for (const Shape& shape : drawing) {
        if (const auto* path = std::get_if<shape::Path>(&shape.kind)) points += path->points.size();
        else if (const auto* polygon = std::get_if<shape::Polygon>(&shape.kind)) points += polygon->points.size();
        else points += 2;
    }
    if (points > kMaxPoints) return make_error(fmt::format("an icon has {} points; {} at most", points, kMaxPoints));
    for (const Shape& shape : drawing) {
        const bool fits =
            within(shape.width, 0.0f, 20.0f) &&
            std::visit(Overloaded{
                           [](const shape::Line& s) { return in_box(s.from) && in_box(s.to); },
                           [](const shape::Path& s) { return s.points.size() >= 2 && std::all_of(s.points.begin(), s.points.end(), in_box); },
                           [](const shape::Polygon& s) { return s.points.size() >= 3 && std::all_of(s.points.begin(), s.points.end(), in_box); },
                           [](const shape::Circle& s) { return in_box(s.center) && size_ok(s.radius); },
                           [](const shape::Rect& s) { return in_box(s.min) && in_box(s.max) && size_ok(s.corner); },
                           [](const shape::Arc& s) {
                               return in_box(s.center) && size_ok(s.radius) && std::isfinite(s.start) && std::isfinite(s.sweep);
                           },
                       },
                       shape.kind);
        if (!fits)
            return make_error(fmt::format("a shape is outside the icon's 16 by 16 box, or isn't numbers: {}",
                                          shape_debug_text(shape.kind)));
        if (shape.motion)
            if (auto checked = check_motion(*shape.motion); !checked) return checked;
    }
    return {};
}

Result<void> check_motion(const Motion& motion) {
    const bool timing = within(motion.period, 0.2f, 60.0f) && within(motion.delay, 0.0f, 60.0f);
    if (const Keys* keys = std::get_if<Keys>(&motion.kind)) {
        const std::size_t count = keys->shift.size() + keys->turn.size() + keys->grow.size() + keys->alpha.size() +
                                  keys->trace.size();
        const bool fits =
            timing && count >= 1 && count <= kMaxKeys && in_box(keys->origin) &&
            track_fits(keys->shift, [](const PairTrackKey& k) { return within(k.x, -16, 16) && within(k.y, -16, 16); }) &&
            track_fits(keys->turn, [](const TrackKey& k) { return within(k.value, -25.132742f, 25.132742f); }) &&
            track_fits(keys->grow, [](const TrackKey& k) { return within(k.value, 0, 4); }) &&
            track_fits(keys->alpha, [](const TrackKey& k) { return within(k.value, 0, 1); }) &&
            track_fits(keys->trace, [](const TrackKey& k) { return within(k.value, 0, 1); });
        if (fits) return {};
        return make_error(fmt::format(
            "a shape's keys don't fit: {} at most, each track's in time order within 60 seconds and running at least "
            "0.2 in all, its origin in the box, shift within 16, grow 0 to 4, alpha and trace 0 to 1, a delay up to 60",
            kMaxKeys));
    }
    const bool fits = timing && std::visit(Overloaded{
                                               [](const motion::Spin& m) { return in_box(m.origin); },
                                               [](const motion::Sway& m) {
                                                   return in_box(m.origin) && within(m.angle, -3.1415927f, 3.1415927f);
                                               },
                                               [](const motion::Pulse& m) { return in_box(m.origin) && within(m.amount, -1, 1); },
                                               [](const motion::Bob& m) { return within(m.by.x, -16, 16) && within(m.by.y, -16, 16); },
                                               [](const motion::Drift& m) { return within(m.by.x, -16, 16) && within(m.by.y, -16, 16); },
                                               [](const motion::Fade& m) { return within(m.low, 0, 1); },
                                               [](const motion::Blink&) { return true; },
                                               [](const Keys&) { return true; },
                                           },
                                           motion.kind);
    if (fits) return {};
    return make_error(fmt::format(
        "a shape's motion doesn't fit: {} (a period from 0.2 to 60 seconds, a delay up to 60, its origin in the box)",
        motion_debug_text(motion)));
}

MotionPose keys_pose(const Keys& keys, double x) {
    MotionPose pose;
    pose.origin = keys.origin;
    const double end = keys_end(keys);
    double w = 0.0;
    if (x > 0.0 && end > 0.0) {
        switch (keys.repeat) {
            case Repeat::Once: w = std::min(x, end); break;
            case Repeat::Loop: w = std::fmod(x, end); break;
            case Repeat::Bounce:
                w = std::fmod(x, 2.0 * end);
                if (w > end) w = 2.0 * end - w;
                break;
        }
    }
    const float t = static_cast<float>(w);
    if (auto shift = keyframe_value(keys.shift, t)) pose.shift = *shift;
    if (auto turn = keyframe_value(keys.turn, t)) pose.angle = *turn;
    if (auto grow = keyframe_value(keys.grow, t)) pose.scale = *grow;
    if (auto alpha = keyframe_value(keys.alpha, t)) pose.alpha = *alpha;
    if (auto trace = keyframe_value(keys.trace, t)) pose.trace = *trace;
    return pose;
}

MotionPose motion_pose(const Motion& motion, double t) {
    const double x = t - motion.delay;
    if (x <= 0.0) return {};
    if (const Keys* keys = std::get_if<Keys>(&motion.kind)) return keys_pose(*keys, x);
    const double cycles = x / motion.period;
    const float p = static_cast<float>(cycles - std::floor(cycles));
    const float a = 2.0f * std::numbers::pi_v<float> * p;
    MotionPose pose;
    std::visit(Overloaded{
                   [&](const motion::Spin& m) {
                       pose.origin = m.origin;
                       pose.angle = a;
                   },
                   [&](const motion::Sway& m) {
                       pose.origin = m.origin;
                       pose.angle = std::sin(a) * m.angle;
                   },
                   [&](const motion::Pulse& m) {
                       pose.origin = m.origin;
                       pose.scale = 1.0f + std::sin(a) * m.amount;
                   },
                   [&](const motion::Bob& m) {
                       const float f = 0.5f - 0.5f * std::cos(a);
                       pose.shift = {m.by.x * f, m.by.y * f};
                   },
                   [&](const motion::Drift& m) {
                       pose.shift = {m.by.x * p, m.by.y * p};
                       pose.alpha = p < 0.6f ? 1.0f : (1.0f - p) / 0.4f;
                   },
                   [&](const motion::Fade& m) { pose.alpha = m.low + (0.5f * std::cos(a) + 0.5f) * (1.0f - m.low); },
                   [&](const motion::Blink&) { pose.alpha = p < 0.88f ? 1.0f : 0.0f; },
                   [&](const Keys&) {},
               },
               motion.kind);
    return pose;
}

std::string shape_debug_text(const ShapeKind& kind) {
    return std::visit(
        Overloaded{
            [](const shape::Line& s) { return fmt::format("Line {{ from: {}, to: {} }}", pt(s.from), pt(s.to)); },
            [](const shape::Path& s) {
                return fmt::format("Path {{ points: {}, closed: {} }}", points_text(s.points), bool_text(s.closed));
            },
            [](const shape::Polygon& s) { return fmt::format("Polygon {{ points: {} }}", points_text(s.points)); },
            [](const shape::Circle& s) {
                return fmt::format("Circle {{ center: {}, radius: {}, fill: {} }}", pt(s.center), num(s.radius), bool_text(s.fill));
            },
            [](const shape::Rect& s) {
                return fmt::format("Rect {{ min: {}, max: {}, corner: {}, fill: {} }}", pt(s.min), pt(s.max), num(s.corner),
                                   bool_text(s.fill));
            },
            [](const shape::Arc& s) {
                return fmt::format("Arc {{ center: {}, radius: {}, start: {}, sweep: {} }}", pt(s.center), num(s.radius),
                                   num(s.start), num(s.sweep));
            },
        },
        kind);
}

std::string motion_debug_text(const Motion& motion) {
    const std::string kind = std::visit(
        Overloaded{
            [](const motion::Spin& m) { return fmt::format("Spin {{ origin: {} }}", pt(m.origin)); },
            [](const motion::Sway& m) { return fmt::format("Sway {{ origin: {}, angle: {} }}", pt(m.origin), num(m.angle)); },
            [](const motion::Pulse& m) { return fmt::format("Pulse {{ origin: {}, amount: {} }}", pt(m.origin), num(m.amount)); },
            [](const motion::Bob& m) { return fmt::format("Bob {{ by: {} }}", pt(m.by)); },
            [](const motion::Drift& m) { return fmt::format("Drift {{ by: {} }}", pt(m.by)); },
            [](const motion::Fade& m) { return fmt::format("Fade {{ low: {} }}", num(m.low)); },
            [](const motion::Blink&) { return std::string("Blink"); },
            [](const Keys&) { return std::string("Keys"); },
        },
        motion.kind);
    return fmt::format("Motion {{ kind: {}, period: {}, delay: {} }}", kind, num(motion.period), num(motion.delay));
}

}  // namespace tavrik::icon_drawing
