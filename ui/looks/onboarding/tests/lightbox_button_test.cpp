#include "ui/looks/onboarding/lightbox_button.h"

#include "ui/looks/onboarding/tests/onboarding_fixture.h"

namespace tavrik {
namespace {

using LightboxButtonTest = OnboardingTest;

TEST_F(LightboxButtonTest, FillBrightensUnderThePointer) {
    struct Case {
        std::uint8_t alpha, hovered;
    };
    for (const Case c : {Case{40, 100}, Case{120, 255}, Case{0, 0}}) {
        theme.lightbox_button = Color32{c.alpha, c.alpha, c.alpha, c.alpha};
        EXPECT_EQ(lightbox_button_fill(theme, false).a, c.alpha);
        EXPECT_EQ(lightbox_button_fill(theme, true).a, c.hovered) << int(c.alpha);
    }
}

TEST_F(LightboxButtonTest, ButtonsKeepTheirOwnHoverAndClicks) {
    theme.lightbox_button = Color32{40, 40, 40, 40};
    const ImRect prev(20, 200, 60, 240), next(740, 200, 780, 240);
    bool prev_clicked = false, next_clicked = false;
    Painted painted;
    auto draw = [&](ImDrawList*) {
        prev_clicked |= lightbox_button(theme, prev, "prev", Icon(IconKind::ArrowLeft));
        next_clicked |= lightbox_button(theme, next, "next", Icon(IconKind::ArrowRight));
    };
    h.pointer_move(next.GetCenter());
    paint(0.0, draw);
    painted = paint(0.0, draw);
    EXPECT_TRUE(painted.any_colour(Color32{100, 100, 100, 100}));  // the hovered one
    EXPECT_TRUE(painted.any_colour(Color32{40, 40, 40, 40}));      // the other at rest
    h.pointer_press(next.GetCenter());
    paint(0.0, draw);
    h.pointer_release(next.GetCenter());
    paint(0.0, draw);
    EXPECT_TRUE(next_clicked);
    EXPECT_FALSE(prev_clicked);
}

}  // namespace
}  // namespace tavrik
