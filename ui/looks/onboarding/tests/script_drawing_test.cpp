#include "ui/looks/onboarding/script_drawing.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "ui/looks/onboarding/tests/onboarding_fixture.h"

namespace tavrik {
namespace {

using namespace script_shape;

// Drawings made in code: paths with a line width.
class DrawingBuilder {
public:
    explicit DrawingBuilder(float width = 1.0f) : width_(width) {}
    DrawingBuilder& width(float w) {
        width_ = w;
        return *this;
    }
    // Appends a path of these points with the builder's width and no motion.
    DrawingBuilder& path(std::vector<ImVec2> points, bool closed) {
        shapes_.push_back(Shape{script_shape::Path{std::move(points), closed}, width_, std::nullopt});
        return *this;
    }
    const std::vector<Shape>& shapes() const { return shapes_; }
    std::vector<Shape> take() { return std::move(shapes_); }

private:
    std::vector<Shape> shapes_;
    float width_;
};

// Motions that give one fixed state.
class FixedMotion final : public MotionStates {
public:
    explicit FixedMotion(MotionState s) : state_(s) {}
    MotionState state(const Motion&, double) const override { return state_; }

private:
    MotionState state_;
};

class ScriptDrawingTest : public OnboardingTest {
protected:
    // Painted without anti-aliasing, so every line segment is four vertices.
    Painted draw(std::vector<Shape> shapes, ImRect square, double t = 0.0,
                 const MotionStates& motions = motion_poses()) {
        return paint(t, [&](ImDrawList* dl) {
            const ImDrawListFlags flags = dl->Flags;
            dl->Flags = ImDrawListFlags_None;
            paint_script_drawing(shapes, dl, square, ink, t, motions);
            dl->Flags = flags;
        });
    }
    Color32 ink{200, 100, 50, 255};
};

TEST_F(ScriptDrawingTest, PlacesTheBoxCentredInTheSquare) {
    const Painted p = draw({Shape{Rect{{0, 0}, {16, 16}, 0.0f, true}}}, ImRect(0, 0, 20, 10));
    const ImRect b = p.bounds();
    EXPECT_FLOAT_EQ(b.Min.x, 5.0f);  // unit 10 / 16 = 0.625: a 10-point box in the middle
    EXPECT_FLOAT_EQ(b.Max.x, 15.0f);
    EXPECT_FLOAT_EQ(b.Min.y, 0.0f);
    EXPECT_FLOAT_EQ(b.Max.y, 10.0f);
}

TEST_F(ScriptDrawingTest, ArcsHaveSegmentsByTheirSweep) {
    struct Case {
        float sweep;
        std::size_t segments;
    };
    for (const Case c : {Case{std::numbers::pi_v<float>, 16}, Case{0.1f, 2}, Case{-20.0f, 64},
                         Case{2.0f * std::numbers::pi_v<float>, 32}}) {
        const Painted p = draw({Shape{Arc{{8, 8}, 6, 0, c.sweep}, 1.0f}}, ImRect(0, 0, 32, 32));
        EXPECT_EQ(p.vertices.size(), 4 * c.segments) << c.sweep;
    }
}

TEST_F(ScriptDrawingTest, StillDrawingsLookTheSameAtAnyTime) {
    const std::vector<Shape> shapes = {Shape{Line{{1, 1}, {15, 15}}, 1.5f}, Shape{Circle{{8, 8}, 4, false}, 1.0f},
                                       Shape{Polygon{{{2, 2}, {6, 2}, {4, 6}}}}};
    const Painted zero = draw(shapes, ImRect(0, 0, 32, 32), 0.0);
    const Painted later = draw(shapes, ImRect(0, 0, 32, 32), 5.0);
    ASSERT_EQ(zero.vertices.size(), later.vertices.size());
    for (std::size_t i = 0; i < zero.vertices.size(); ++i) {
        EXPECT_EQ(zero.vertices[i].pos.x, later.vertices[i].pos.x);
        EXPECT_EQ(zero.vertices[i].pos.y, later.vertices[i].pos.y);
    }
    // A spinning shape turns: a quarter period later its line stands elsewhere.
    std::vector<Shape> moving = {shapes[0]};
    moving[0].motion = Motion{.kind = Motion::Kind::Spin, .period = 2.0};
    const Painted start = draw(moving, ImRect(0, 0, 32, 32), 0.0);
    const Painted turned = draw(moving, ImRect(0, 0, 32, 32), 0.5);
    ASSERT_EQ(start.vertices.size(), turned.vertices.size());
    ASSERT_FALSE(start.vertices.empty());
    EXPECT_NE(start.vertices[0].pos.x, turned.vertices[0].pos.x);
}

TEST_F(ScriptDrawingTest, AlphaScalesTheColourAndZeroHides) {
    const Shape square{Polygon{{{0, 0}, {16, 0}, {16, 16}, {0, 16}}}, 1.0f, Motion{}};
    MotionState half;
    half.alpha = 0.5f;
    const Painted p = draw({square}, ImRect(0, 0, 16, 16), 1.0, FixedMotion(half));
    ASSERT_FALSE(p.vertices.empty());
    EXPECT_TRUE(p.any_colour(ink.scaled(0.5f)));
    EXPECT_EQ(ink.scaled(0.5f), (Color32{100, 50, 25, 128}));
    MotionState gone;
    gone.alpha = 0.0f;
    const Painted hidden = draw({square}, ImRect(0, 0, 16, 16), 1.0, FixedMotion(gone));
    for (const ImDrawVert& v : hidden.vertices) EXPECT_EQ((v.col >> IM_COL32_A_SHIFT) & 0xFF, 0u);
}

TEST_F(ScriptDrawingTest, TraceDrawsTheFirstPartOfAnOutline) {
    MotionState half;
    half.trace = 0.5f;
    const Shape ring{Circle{{8, 8}, 8, false}, 1.0f, Motion{}};
    const Painted p = draw({ring}, ImRect(0, 0, 16, 16), 0.0, FixedMotion(half));
    ASSERT_FALSE(p.vertices.empty());
    // From the top, clockwise on screen: the right half.
    for (const ImDrawVert& v : p.vertices) EXPECT_GE(v.pos.x, 8.0f - 1.0f);
    EXPECT_NEAR(p.bounds().Max.x, 16.0f, 1.0f);
    // A filled circle is drawn whole.
    const Painted disc = draw({Shape{Circle{{8, 8}, 8, true}, 1.0f, Motion{}}}, ImRect(0, 0, 16, 16), 0.0,
                              FixedMotion(half));
    EXPECT_NEAR(disc.bounds().Min.x, 0.0f, 0.5f);
    MotionState none;
    none.trace = 0.0f;
    EXPECT_TRUE(draw({ring}, ImRect(0, 0, 16, 16), 0.0, FixedMotion(none)).vertices.empty());
}

TEST_F(ScriptDrawingTest, TurnedRectanglesLoseTheirRounding) {
    const Shape card{Rect{{2, 2}, {14, 14}, 3.0f, true}, 1.0f, Motion{}};
    const Painted still = draw({card}, ImRect(0, 0, 16, 16), 0.0, FixedMotion(MotionState{}));
    MotionState turned;
    turned.turn = 0.3f;
    const Painted spinning = draw({card}, ImRect(0, 0, 16, 16), 0.0, FixedMotion(turned));
    EXPECT_GT(still.vertices.size(), 4u);     // rounded corners
    EXPECT_EQ(spinning.vertices.size(), 4u);  // four corners joined
}

TEST_F(ScriptDrawingTest, ShapesThatAreNotNumbersAreSkipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Shape good{Line{{0, 8}, {16, 8}}, 1.0f};
    const Painted alone = draw({good}, ImRect(0, 0, 16, 16));
    const Painted mixed = draw({Shape{Circle{{8, 8}, nan, true}}, Shape{Line{{inf, 0}, {4, 4}}, 1.0f}, good,
                                Shape{Arc{{8, 8}, 4, nan, 1.0f}, 1.0f}},
                               ImRect(0, 0, 16, 16));
    EXPECT_EQ(mixed.vertices.size(), alone.vertices.size());
    MotionState wild;
    wild.grow = inf;
    EXPECT_TRUE(draw({Shape{Circle{{4, 4}, 2, true}, 1.0f, Motion{}}}, ImRect(0, 0, 16, 16), 0.0, FixedMotion(wild))
                    .vertices.empty());
}

TEST(DrawingBuilder, AppendsPathsWithItsWidth) {
    DrawingBuilder b(1.5f);
    b.path({{1, 1}, {2, 2}}, false).width(2.0f).path({{3, 3}, {4, 4}, {5, 3}}, true);
    const std::vector<Shape>& shapes = b.shapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].width, 1.5f);
    EXPECT_FALSE(std::get<Path>(shapes[0].geometry).closed);
    EXPECT_EQ(shapes[1].width, 2.0f);
    EXPECT_TRUE(std::get<Path>(shapes[1].geometry).closed);
    EXPECT_EQ(std::get<Path>(shapes[1].geometry).points.size(), 3u);
    EXPECT_FALSE(shapes[1].motion.has_value());
}

}  // namespace
}  // namespace tavrik
