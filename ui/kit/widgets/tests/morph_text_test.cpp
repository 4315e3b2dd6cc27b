#include "ui/kit/widgets/morph_text.h"

#include <algorithm>

#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class MorphLabelTest : public KitTest {
protected:
    // One frame at time t; how many times the text was painted (2 once the pill shows it).
    int shown_at(double t, const MorphLabel& label, bool hovered) {
        h.set_time(t);
        frame([&] { morph_label(label, ImGui::GetWindowDrawList(), theme, face, hovered); });
        return static_cast<int>(std::count_if(h.painted_text().begin(), h.painted_text().end(),
                                              [&](const PaintedText& p) { return p.text == label.text; }));
    }
    MorphLabel cut_label(float x = 40.0f) {
        return {make_id("row-label"), "A label much too long for its little row", {x, 100}, 13.5f, 450.0f,
                theme.text_muted, 80.0f, false};
    }
};

TEST_F(MorphLabelTest, OpensOnlyAfterTheRestAndOnlyWhenCut) {
    const MorphLabel label = cut_label();
    EXPECT_EQ(shown_at(1.0, label, true), 1);
    const PlatformOutput waiting = h.last_output();
    ASSERT_TRUE(waiting.repaint_after.has_value());
    EXPECT_NEAR(*waiting.repaint_after, 0.3, 1e-6);  // a frame when the rest is over
    EXPECT_EQ(shown_at(1.29, label, true), 1);
    EXPECT_EQ(shown_at(1.3, label, true), 1);  // rested: it starts to open
    EXPECT_EQ(shown_at(1.4, label, true), 2);
    EXPECT_EQ(shown_at(1.6, label, true), 2);

    // Leaving closes it over 0.2 s, and the rest starts again from zero.
    EXPECT_EQ(shown_at(1.7, label, false), 2);
    EXPECT_EQ(shown_at(1.95, label, false), 1);
    EXPECT_EQ(shown_at(2.0, label, true), 1);
    EXPECT_EQ(shown_at(2.2, label, false), 1);
    EXPECT_EQ(shown_at(2.25, label, true), 1);  // moved away before 0.3 s: nothing

    MorphLabel fits = label;
    fits.text = "Short";
    fits.id = make_id("short");
    for (double t : {3.0, 3.5, 10.0}) EXPECT_EQ(shown_at(t, fits, true), 1) << t;
}

TEST_F(MorphLabelTest, EndBoxStaysInsideTheWindowSides) {
    // Room enough: grows to the right of its anchor.
    EXPECT_EQ(morph_end_box({100, 50}, 200, 16, false, 800).Min.x, 93.0f);
    // Near the right edge it opens leftwards and ends 6 inside the window.
    const ImRect right = morph_end_box({700, 50}, 200, 16, false, 800);
    EXPECT_FLOAT_EQ(right.Max.x, 794.0f);
    EXPECT_FLOAT_EQ(right.GetWidth(), 214.0f);
    // A right-aligned label keeps its right edge unless the left side would cross.
    EXPECT_FLOAT_EQ(morph_end_box({500, 50}, 200, 16, true, 800).Max.x, 507.0f);
    EXPECT_FLOAT_EQ(morph_end_box({150, 50}, 200, 16, true, 800).Min.x, 6.0f);
    const ImRect tall = morph_end_box({100, 50}, 200, 16, false, 800);
    EXPECT_FLOAT_EQ(tall.Min.y, 39.0f);
    EXPECT_FLOAT_EQ(tall.Max.y, 61.0f);
}

TEST_F(MorphLabelTest, HalfOpenPillIsHalfWayInEveryEdgeAndRadius) {
    const ImRect start(10, 40, 100, 60);   // 20 high
    const ImRect end(3, 30, 303, 70);      // 40 high
    const MorphPill half = morph_pill(start, end, 0.5f);
    EXPECT_FLOAT_EQ(half.box.Min.x, 6.5f);
    EXPECT_FLOAT_EQ(half.box.Max.x, 201.5f);
    EXPECT_FLOAT_EQ(half.box.GetHeight(), 30.0f);
    EXPECT_FLOAT_EQ(half.radius, 10.0f);  // between 4 and 15, rounded: 9.5 → 10
    EXPECT_FLOAT_EQ(morph_pill(start, end, 0.0f).radius, 4.0f);
    EXPECT_FLOAT_EQ(morph_pill(start, end, 1.0f).radius, 20.0f);
}

TEST_F(MorphLabelTest, PillNearTheRightEdgeIsDrawnInsideTheWindow) {
    const MorphLabel label = cut_label(700.0f);
    shown_at(5.0, label, true);
    shown_at(5.35, label, true);  // rested
    ASSERT_EQ(shown_at(5.6, label, true), 2);  // fully open
    // The last painted copy is the pill's text; the pill's box ends 6 inside the 800-wide window.
    const auto& painted = h.painted_text();
    const auto pill_text = std::find_if(painted.rbegin(), painted.rend(),
                                        [&](const PaintedText& p) { return p.text == label.text; });
    EXPECT_NEAR(pill_text->rect.Max.x, 800.0f - 6.0f - 7.0f, 1.0f);
}

}  // namespace
}  // namespace tavrik
