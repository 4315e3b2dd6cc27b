#include "ui/looks/onboarding/hello_screen.h"

#include <cmath>

#include "ui/looks/onboarding/tests/onboarding_fixture.h"

namespace tavrik {
namespace {

class HelloScreenTest : public OnboardingTest {
protected:
    Painted hello(double t, std::string_view name = "Megan") {
        return paint(t, [&](ImDrawList* dl) { hello_screen(kit, dl, area, name, t); });
    }
    const ImRect area{100, 100, 460, 251};
};

TEST(HelloPath, IsBuiltOnceFromTheStroke) {
    const HelloPath& path = hello_path();
    EXPECT_EQ(&path, &hello_path());
    ASSERT_EQ(path.points.size(), 1137u);
    ASSERT_EQ(path.lengths.size(), 1137u);
    EXPECT_EQ(path.lengths.front(), 0.0f);
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        EXPECT_GE(path.lengths[i], path.lengths[i - 1]);
        EXPECT_GE(path.reach[i], path.reach[i - 1]);
        EXPECT_GE(path.reach[i], path.points[i].x);
    }
    // Every 16th point is a control point, slanted right by 0.28 × (200 − y).
    for (std::size_t i = 0; i < HELLO_STROKE.size(); ++i) {
        const ImVec2 c = HELLO_STROKE[i];
        EXPECT_NEAR(path.points[i * 16].x, c.x + 0.28f * (200.0f - c.y), 1e-3f);
        EXPECT_NEAR(path.points[i * 16].y, c.y, 1e-3f);
    }
    EXPECT_TRUE(path.bounds.Contains(path.points[500]));
}

TEST(StrokeGradient, RunsFromTheFirstColourToTheSecondAndFades) {
    const Color32 a{200, 0, 100, 255}, b{0, 200, 50, 255};
    EXPECT_EQ(stroke_gradient(0, 100, a, b, 1.0f, -5), a);
    EXPECT_EQ(stroke_gradient(0, 100, a, b, 1.0f, 100), b);
    EXPECT_EQ(stroke_gradient(0, 100, a, b, 1.0f, 50), (Color32{100, 100, 75, 255}));
    EXPECT_EQ(stroke_gradient(0, 100, a, b, 0.5f, 0), (Color32{100, 0, 50, 128}));
    EXPECT_EQ(stroke_gradient(10, 10, a, b, 1.0f, 10), a);  // no width: no division by zero
}

TEST_F(HelloScreenTest, WritesTheWordThenWipesItAway) {
    const Painted start = hello(0.0);
    EXPECT_TRUE(start.vertices.empty());
    EXPECT_TRUE(start.texts.empty());

    // While written, the pen's end glows in its colour at 22 % (alpha 56); once written, no glow.
    auto glows = [&](const Painted& p) {
        for (const ImDrawVert& v : p.vertices) {
            const auto alpha = (v.col >> IM_COL32_A_SHIFT) & 0xFF;
            if (alpha > 40 && alpha < 70) return true;
        }
        return false;
    };
    const Painted writing = hello(1.2);
    EXPECT_TRUE(glows(writing));
    const Painted written = hello(2.3);
    EXPECT_FALSE(glows(written));
    EXPECT_TRUE(written.texts.empty());
    // The whole word fills the rectangle's height; only the pen's width and its edge reach out.
    EXPECT_GT(written.bounds().GetWidth(), writing.bounds().GetWidth());
    const float pen = area.GetWidth() / 70.0f;
    EXPECT_GE(written.bounds().GetHeight(), area.GetHeight());
    EXPECT_LE(written.bounds().GetHeight(), area.GetHeight() + 2.0f * pen);

    // By 3.9 the stroke is gone and every letter has started.
    const Painted wiped = hello(3.95);
    for (std::string_view letter : {"M", "e", "g", "a", "n"}) EXPECT_TRUE(wiped.has_text(letter)) << letter;
}

TEST_F(HelloScreenTest, LettersUnderTheStartOfTheWordComeFirst) {
    const Painted early = hello(3.4);
    EXPECT_TRUE(early.has_text("M"));
    EXPECT_FALSE(early.has_text("n"));
    const Painted later = hello(3.95);
    EXPECT_TRUE(later.has_text("n"));
}

TEST_F(HelloScreenTest, CaretBlinksAfterTheNameThenFades) {
    // The caret is the only painted thing right of the name's last letter.
    auto caret = [&](double t) {
        const Painted p = hello(t, "Al");
        const std::optional<ImRect> last = h.painted_rect("l");
        if (!last) return false;
        for (const ImDrawVert& v : p.vertices)
            if (v.pos.x > last->Max.x + 1.0f) return true;
        return false;
    };
    EXPECT_TRUE(caret(4.4));   // 1.9 × 4.4 = 8.36: lit
    EXPECT_FALSE(caret(4.6));  // 8.74: dark
    EXPECT_FALSE(caret(4.9));  // faded out
    EXPECT_FALSE(caret(30.0));
}

TEST_F(HelloScreenTest, FromTheEndOnlyTheNameStands) {
    const Painted end = hello(4.9);
    const Painted much_later = hello(60.0);
    EXPECT_EQ(end.vertices.size(), much_later.vertices.size());
    EXPECT_EQ(end.texts, much_later.texts);
    EXPECT_EQ(end.texts.size(), 5u);
}

TEST_F(HelloScreenTest, BlankNamesShowTheProgramsName) {
    for (std::string_view name : {"", "   ", " \t "}) {
        const Painted p = hello(6.0, name);
        EXPECT_EQ(p.texts, (std::vector<std::string>{"t", "a", "v", "r", "i", "k"})) << "'" << name << "'";
    }
}

TEST_F(HelloScreenTest, SpacesKeepTheirPlaceAndDrawNothing) {
    const Painted p = hello(6.0, "  Jo Ann ");
    EXPECT_EQ(p.texts, (std::vector<std::string>{"J", "o", "A", "n", "n"}));
    const ImRect o = *h.painted_rect("o");
    const ImRect a = *h.painted_rect("A");
    EXPECT_GT(a.Min.x - o.Max.x, 2.0f);  // the space's width stays between the words
}

TEST_F(HelloScreenTest, OneLetterIsInTheFirstColour) {
    const Painted p = hello(6.0, "Q");
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_TRUE(p.any_colour(theme.accent));
}

TEST_F(HelloScreenTest, LongNamesShrinkToAQuarterBeyondTheWidth) {
    hello(6.0, "Gwenllian ferch Gruffydd ap Cynan");
    const std::optional<ImRect> first = h.painted_rect("G");
    ASSERT_TRUE(first.has_value());
    // Centred and at most 1.25 times as wide as the rectangle.
    EXPECT_GE(first->Min.x, area.GetCenter().x - 1.25f * area.GetWidth() / 2.0f - 1.0f);
    EXPECT_LT(first->Min.x, area.Min.x);
}

}  // namespace
}  // namespace tavrik
