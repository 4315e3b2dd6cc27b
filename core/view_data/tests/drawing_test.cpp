#include <gtest/gtest.h>

#include <cmath>

#include "core/view_data/drawing.h"
#include "core/view_data/motion.h"

namespace tavrik::view_data {
namespace {

ValueMap object(std::initializer_list<std::pair<const std::string, Value>> entries) { return ValueMap(entries); }
Value point(double x, double y) { return Value(ValueList{Value(x), Value(y)}); }

TEST(Eases, EveryCurveAlongItsWayAndClampedOutside) {
    // The curves as written, in doubles; the reader works in floats.
    auto expected = [](Ease e, double t) {
        switch (e) {
        case Ease::Linear: return t;
        case Ease::In: return t * t * t;
        case Ease::Out: return 1 - std::pow(1 - t, 3);
        case Ease::InOut: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
        case Ease::Smooth: return t * t * (3 - 2 * t);
        case Ease::Back: return 1 + 2.70158 * std::pow(t - 1, 3) + 1.70158 * std::pow(t - 1, 2);
        case Ease::Spring: return 1 - std::exp(-6 * t) * std::cos(14.137167 * t);
        case Ease::Step: return t < 1 ? 0.0 : 1.0;
        }
        return 0.0;
    };
    for (std::string_view name : {"linear", "in", "out", "in_out", "smooth", "back", "spring", "step"}) {
        std::optional<Ease> e = ease_by_name(name);
        ASSERT_TRUE(e) << name;
        for (int i = 0; i <= 100; ++i) {
            const double t = i / 100.0;
            EXPECT_NEAR(ease_value(*e, static_cast<float>(t)), expected(*e, static_cast<float>(t)), 2e-6)
                << name << " at " << t;
        }
        EXPECT_EQ(ease_value(*e, -3.0f), ease_value(*e, 0.0f)) << name;
        EXPECT_EQ(ease_value(*e, 7.0f), ease_value(*e, 1.0f)) << name;
        EXPECT_EQ(ease_value(*e, NAN), ease_value(*e, 0.0f)) << name;
    }
    EXPECT_FALSE(ease_by_name("Linear"));
    EXPECT_FALSE(ease_by_name(""));
    EXPECT_EQ(ease_names_text(), "linear, in, out, in_out, smooth, back, spring, step");
}

TEST(Motions, LimitsOfTheSimpleKinds) {
    const std::string too_fast_spin = "a shape's motion doesn't fit: spin (a period from 0.2 to 60 seconds, a delay up "
                                      "to 60, its origin in the box)";
    struct Row {
        ValueMap motion;
        bool fits;
    };
    const Row rows[] = {
        {object({{"kind", "spin"}, {"origin", point(8, 8)}, {"period", 0.2}}), true},
        {object({{"kind", "spin"}, {"origin", point(8, 8)}, {"period", 0.1}}), false},
        {object({{"kind", "spin"}, {"origin", point(8, 8)}, {"period", 60}}), true},
        {object({{"kind", "spin"}, {"origin", point(8, 8)}, {"period", 61}}), false},
        {object({{"kind", "spin"}, {"origin", point(8, 8)}, {"period", NAN}}), false},
        {object({{"kind", "spin"}, {"origin", point(8, 8)}, {"period", 1}, {"delay", 60}}), true},
        {object({{"kind", "spin"}, {"origin", point(8, 8)}, {"period", 1}, {"delay", 60.5}}), false},
        {object({{"kind", "spin"}, {"origin", point(8, 8)}, {"period", 1}, {"delay", "later"}}), true},
        {object({{"kind", "spin"}, {"origin", point(20.5, 8)}, {"period", 1}}), false},
        {object({{"kind", "sway"}, {"origin", point(8, 8)}, {"angle", 3.14}, {"period", 1}}), true},
        {object({{"kind", "sway"}, {"origin", point(8, 8)}, {"angle", -3.2}, {"period", 1}}), false},
        {object({{"kind", "pulse"}, {"origin", point(8, 8)}, {"amount", 1}, {"period", 1}}), true},
        {object({{"kind", "pulse"}, {"origin", point(8, 8)}, {"amount", 1.1}, {"period", 1}}), false},
        {object({{"kind", "bob"}, {"by", point(0, -16)}, {"period", 1}}), true},
        {object({{"kind", "drift"}, {"by", point(16.5, 0)}, {"period", 1}}), false},
        {object({{"kind", "fade"}, {"low", 0}, {"period", 1}}), true},
        {object({{"kind", "fade"}, {"low", -0.1}, {"period", 1}}), false},
        {object({{"kind", "blink"}, {"period", 0.5}}), true},
    };
    for (const Row& row : rows) {
        Result<Motion> m = parse_motion(Value(row.motion));
        ASSERT_TRUE(m) << m.error();
        EXPECT_EQ(check_motion(*m).ok(), row.fits) << std::string(motion_kind_name(m->kind));
    }
    Result<Motion> fast = parse_motion(Value(rows[1].motion));
    EXPECT_EQ(check_motion(*fast).error(), too_fast_spin);
    EXPECT_EQ(parse_motion(Value(object({{"kind", "sway"}, {"origin", point(8, 8)}, {"period", 1}}))).error(),
              "a sway needs its angle, a number");
    EXPECT_EQ(parse_motion(Value(object({{"kind", "bob"}, {"by", Value(ValueList{Value(1)})}, {"period", 1}}))).error(),
              "a bob needs its by, as [x, y]");
    EXPECT_EQ(parse_motion(Value(object({{"period", 1}}))).error(), "a motion needs its kind");
}

TEST(Motions, KeysReadTheirTracksAndPeriod) {
    Result<Motion> m = parse_motion(Value(object({
        {"kind", "keys"},
        {"alpha", Value(ValueList{Value(ValueList{Value(0), Value(0)}), Value(ValueList{Value(0.5), Value(1), "in"})})},
        {"shift", Value(ValueList{Value(ValueList{Value(2), point(3, -4)})})},
        {"repeat", "once"},
    })));
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->kind, MotionKind::Keys);
    EXPECT_FLOAT_EQ(m->period, 2.0f);
    ASSERT_EQ(m->keys.alpha.size(), 2u);
    EXPECT_EQ(m->keys.alpha[0].ease, Ease::Out);
    EXPECT_EQ(m->keys.alpha[1].ease, Ease::In);
    EXPECT_FLOAT_EQ(m->keys.shift[0].y, -4.0f);
    EXPECT_EQ(m->keys.repeat, MotionRepeat::Once);
    EXPECT_FLOAT_EQ(m->origin_x, 8.0f);
    EXPECT_TRUE(check_motion(*m));
}

TEST(Motions, KeysRefuseMalformedKeysAndUnknownEases) {
    auto keys = [](std::string_view track, Value list) {
        return parse_motion(Value(object({{"kind", "keys"}, {std::string(track), std::move(list)}})));
    };
    const Result<Motion> step = keys("turn", Value(ValueList{Value(ValueList{Value(1), Value(5), "step"})}));
    ASSERT_TRUE(step) << step.error();
    EXPECT_FLOAT_EQ(step->keys.turn[0].x, 5.0f);
    EXPECT_EQ(step->keys.turn[0].ease, Ease::Step);

    const std::string shape = "keys' turn is a list of [time, an angle] or [time, an angle, ease]";
    for (const Value& bad : {Value(3), Value(ValueList{Value(3)}), Value(ValueList{Value(ValueList{Value(1)})}),
                             Value(ValueList{Value(ValueList{Value(1), Value(2), "out", Value(4)})}),
                             Value(ValueList{Value(ValueList{"a", Value(2)})})}) {
        const Result<Motion> read = keys("turn", bad);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), shape);
    }
    const Result<Motion> named = keys("turn", Value(ValueList{Value(ValueList{Value(1), Value(2), "wobble"})}));
    ASSERT_FALSE(named);
    EXPECT_EQ(named.error(), "there's no ease called \u201cwobble\u201d: " + ease_names_text());
    const Result<Motion> half_point = keys("shift", Value(ValueList{Value(ValueList{Value(0.5), Value(ValueList{Value(1)})})}));
    ASSERT_FALSE(half_point);
    EXPECT_EQ(half_point.error(), "keys' shift is a list of [time, [x, y]] or [time, [x, y], ease]");
}

TEST(Drawings, ReadCheckedAndRefusedWhole) {
    ValueList line{Value(object({{"kind", "line"}, {"from", point(2, 2)}, {"to", point(14, 14)}}))};
    Result<std::vector<Shape>> read = parse_drawing(Value(line));
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_FLOAT_EQ((*read)[0].width, 1.4f);
    EXPECT_FLOAT_EQ((*read)[0].points[1].x, 14.0f);
    EXPECT_TRUE(parse_drawing(Value(ValueList{})));

    // A path of a million points is refused, as a whole, by its count.
    ValueList points(1'000'000, point(8, 8));
    ValueList huge{Value(object({{"kind", "path"}, {"points", Value(std::move(points))}}))};
    EXPECT_EQ(parse_drawing(Value(std::move(huge))).error(), "an icon has 1000000 points; 512 at most");

    ValueList arc{Value(object({{"kind", "arc"}, {"center", point(8, 8)}, {"radius", 4}, {"start", 0}, {"sweep", INFINITY}}))};
    EXPECT_EQ(parse_drawing(Value(arc)).error(), "a shape is outside the icon's 16 by 16 box, or isn't numbers: arc");
    ValueList wide{Value(object({{"kind", "rect"}, {"min", point(1, 1)}, {"max", point(2, 2)}, {"width", 21}}))};
    EXPECT_EQ(parse_drawing(Value(wide)).error(), "a shape is outside the icon's 16 by 16 box, or isn't numbers: rect");
    ValueList corner{Value(object({{"kind", "fill_rect"}, {"min", point(1, 1)}, {"max", point(2, 2)}, {"corner", "round"}}))};
    EXPECT_EQ(parse_drawing(Value(corner)).error(), "a fill_rect needs its corner, a number");
}

}  // namespace
}  // namespace tavrik::view_data
