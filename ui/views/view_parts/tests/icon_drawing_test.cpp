#include "ui/views/view_parts/icon_drawing.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace tavrik::icon_drawing {
namespace {

Value pt(double x, double y) { return Value(ValueList{x, y}); }
ValueMap obj(std::initializer_list<std::pair<const std::string, Value>> fields) { return ValueMap(fields); }
Value line(double x0, double y0, double x1, double y1) {
    return obj({{"kind", "line"}, {"from", pt(x0, y0)}, {"to", pt(x1, y1)}});
}
std::string refusal(const PlainData& drawing) {
    auto read = parse_drawing(drawing);
    return read ? "(read)" : read.error();
}

TEST(IconDrawings, ReadingRefusals) {
    const std::string names = ease_names_text();
    const struct {
        PlainData drawing;
        std::string error;
    } cases[] = {
        {PlainData(obj({})), "a drawing is a list of shapes"},
        {ValueList{"x"}, "a shape is an object, like canvas::line([2, 2], [14, 14])"},
        {ValueList{obj({{"from", pt(1, 1)}})}, "a shape needs its kind"},
        {ValueList{obj({{"kind", "star"}})}, "there's no shape called \u201cstar\u201d"},
        {ValueList{obj({{"kind", "arc"}, {"radius", 2}})}, "a arc needs its center, as [x, y]"},
        {ValueList{obj({{"kind", "dot"}, {"center", pt(8, 8)}})}, "a dot needs its radius, a number"},
        {ValueList{obj({{"kind", "path"}})}, "a path needs its points: [[x, y], \u2026]"},
        {ValueList{obj({{"kind", "polygon"}, {"points", ValueList{pt(1, 1), 3}}})}, "a polygon's points are [x, y] pairs"},
        {ValueList{obj({{"kind", "line"}, {"from", pt(1, 1)}, {"to", pt(2, 2)}, {"motion", 3}})},
         "a shape's motion is an object, like canvas::spin([8, 8], 12)"},
        {ValueList{obj({{"kind", "circle"}, {"center", pt(8, 8)}, {"radius", 2}, {"motion", obj({{"kind", "wobble"}})}})},
         "there's no motion called \u201cwobble\u201d: spin, sway, pulse, bob, drift, fade, blink or keys"},
        {ValueList{obj({{"kind", "circle"}, {"center", pt(8, 8)}, {"radius", 2}, {"motion", obj({{"kind", "spin"}, {"origin", pt(8, 8)}})}})},
         "a spin needs its period, a number"},
        {ValueList{obj({{"kind", "circle"}, {"center", pt(8, 8)}, {"radius", 2},
                        {"motion", obj({{"kind", "keys"}, {"color", 1}, {"origin", 3}})}})},
         "keys have no track called \u201ccolor\u201d: shift, turn, grow, alpha, trace"},
        {ValueList{obj({{"kind", "circle"}, {"center", pt(8, 8)}, {"radius", 2}, {"motion", obj({{"kind", "keys"}, {"origin", 3}})}})},
         "keys' origin is [x, y]"},
        {ValueList{obj({{"kind", "circle"}, {"center", pt(8, 8)}, {"radius", 2}, {"motion", obj({{"kind", "keys"}, {"repeat", "twice"}})}})},
         "keys repeat \u201conce\u201d, \u201cloop\u201d or \u201cbounce\u201d"},
        {ValueList{obj({{"kind", "circle"}, {"center", pt(8, 8)}, {"radius", 2},
                        {"motion", obj({{"kind", "keys"}, {"grow", ValueList{ValueList{1}}}})}})},
         "keys' grow is a list of [time, a size] or [time, a size, ease]"},
        {ValueList{obj({{"kind", "circle"}, {"center", pt(8, 8)}, {"radius", 2},
                        {"motion", obj({{"kind", "keys"}, {"turn", ValueList{ValueList{1, 2, "zoom"}}}})}})},
         "there's no ease called \u201czoom\u201d: " + names},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.drawing), c.error);
}

TEST(IconDrawings, Limits) {
    EXPECT_EQ(refusal(ValueList{}), "(read)") << "an empty drawing is fine";
    ValueList many(65, line(1, 1, 2, 2));
    EXPECT_EQ(refusal(many), "an icon has 65 shapes; 64 at most");
    ValueList path_points(511, pt(1, 1));
    ValueList heavy{obj({{"kind", "path"}, {"points", path_points}}), line(1, 1, 2, 2)};
    EXPECT_EQ(refusal(heavy), "an icon has 513 points; 512 at most");
    EXPECT_EQ(refusal(ValueList{line(-4, -4, 20, 20)}), "(read)");
    EXPECT_EQ(refusal(ValueList{line(2, 2, 30, 14)}),
              "a shape is outside the icon's 16 by 16 box, or isn't numbers: Line { from: [2.0, 2.0], to: [30.0, 14.0] }");
    EXPECT_EQ(refusal(ValueList{obj({{"kind", "path"}, {"points", ValueList{pt(1, 1)}}})}),
              "a shape is outside the icon's 16 by 16 box, or isn't numbers: Path { points: [[1.0, 1.0]], closed: false }");
    EXPECT_EQ(refusal(ValueList{obj({{"kind", "dot"}, {"center", pt(8, 8)}, {"radius", 30}})}),
              "a shape is outside the icon's 16 by 16 box, or isn't numbers: Circle { center: [8.0, 8.0], radius: 30.0, fill: true }");
    auto widened = [](double w) {
        ValueMap shape = obj({{"kind", "line"}, {"from", pt(1, 1)}, {"to", pt(2, 2)}, {"width", w}});
        return refusal(ValueList{shape});
    };
    EXPECT_EQ(widened(20), "(read)");
    EXPECT_NE(widened(20.5), "(read)");
    EXPECT_NE(widened(-1), "(read)");
    auto closed = parse_shape(obj({{"kind", "path"}, {"points", ValueList{pt(1, 1), pt(2, 2)}}, {"closed", 1}}));
    ASSERT_TRUE(closed);
    EXPECT_FALSE(std::get<shape::Path>(closed->kind).closed);
    EXPECT_EQ(closed->width, 1.4f);
}

TEST(IconDrawings, MotionLimits) {
    auto spin = [](double period, double delay) {
        Motion m{motion::Spin{{8, 8}}, static_cast<float>(period), static_cast<float>(delay)};
        auto checked = check_motion(m);
        return checked ? std::string("ok") : checked.error();
    };
    EXPECT_EQ(spin(0.2, 60), "ok");
    EXPECT_EQ(spin(0.19, 0),
              "a shape's motion doesn't fit: Motion { kind: Spin { origin: [8.0, 8.0] }, period: 0.19, delay: 0.0 } (a "
              "period from 0.2 to 60 seconds, a delay up to 60, its origin in the box)");
    const std::string keys_text =
        "a shape's keys don't fit: 64 at most, each track's in time order within 60 seconds and running at least 0.2 in "
        "all, its origin in the box, shift within 16, grow 0 to 4, alpha and trace 0 to 1, a delay up to 60";
    auto keys_check = [](Keys keys) {
        Motion m{keys, 0.0f, 0.0f};
        if (auto* k = std::get_if<Keys>(&m.kind)) {
            float end = 0;
            for (const auto& t : {k->turn, k->grow, k->alpha, k->trace})
                if (!t.empty()) end = std::max(end, t.back().at);
            m.period = end;
        }
        auto checked = check_motion(m);
        return checked ? std::string("ok") : checked.error();
    };
    EXPECT_EQ(keys_check(Keys{}), keys_text) << "no keys at all";
    Keys turning;
    turning.turn = {{0, 0, Ease::Out}, {1, 25, Ease::Out}};
    EXPECT_EQ(keys_check(turning), "ok");
    turning.turn[1].value = 26;
    EXPECT_EQ(keys_check(turning), keys_text);
    auto blink = check_motion(Motion{motion::Blink{}, 0.1f, 0.0f});
    ASSERT_FALSE(blink);
    EXPECT_NE(blink.error().find("kind: Blink, period: 0.1"), std::string::npos) << blink.error();
}

TEST(IconDrawings, Poses) {
    const Motion drift{motion::Drift{{10, 0}}, 1.0f, 0.0f};
    const MotionPose at = motion_pose(drift, 0.8);
    EXPECT_NEAR(at.shift.x, 8.0f, 1e-4f);
    EXPECT_NEAR(at.alpha, 0.5f, 1e-4f);
    EXPECT_EQ(motion_pose(Motion{motion::Spin{{4, 4}}, 2.0f, 1.0f}, 0.5).angle, 0.0f) << "rest before the delay";
    EXPECT_NEAR(motion_pose(Motion{motion::Spin{{4, 4}}, 2.0f, 0.0f}, 0.5).angle, std::numbers::pi_v<float> / 2, 1e-5f);
    EXPECT_EQ(motion_pose(Motion{motion::Blink{}, 1.0f, 0.0f}, 0.9).alpha, 0.0f);
    EXPECT_NEAR(motion_pose(Motion{motion::Fade{0.2f}, 2.0f, 0.0f}, 1.0).alpha, 0.2f, 1e-5f);
    EXPECT_NEAR(motion_pose(Motion{motion::Bob{{0, 4}}, 2.0f, 0.0f}, 1.0).shift.y, 4.0f, 1e-5f);

    Keys bounce;
    bounce.repeat = Repeat::Bounce;
    bounce.grow = {{0, 1, Ease::Linear}, {2, 3, Ease::Linear}};
    const Motion keyed{bounce, 2.0f, 0.0f};
    EXPECT_NEAR(motion_pose(keyed, 1.0).scale, 2.0f, 1e-5f);
    EXPECT_NEAR(motion_pose(keyed, 2.0).scale, 3.0f, 1e-5f);
    EXPECT_NEAR(motion_pose(keyed, 3.0).scale, 2.0f, 1e-5f) << "and back";
    EXPECT_NEAR(motion_pose(keyed, 4.0).scale, 1.0f, 1e-5f);

    auto parsed = parse_motion(obj({{"kind", "keys"},
                                    {"shift", ValueList{ValueList{0, pt(0, 0)}, ValueList{1.5, pt(4, 2), "linear"}}}}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->period, 1.5f) << "the last key's time";
}

}  // namespace
}  // namespace tavrik::icon_drawing
