// The wizard card in the headless harness with a clock the test moves: automatic advance, the
// pause, the keys and the Done and Skip controls.
#include "app/frame/overlays/plugin_wizard.h"

#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

struct Wizard : ::testing::Test {
    Harness h{{.screen_size = {1280, 920}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    PluginWizardSpec spec;
    WizardState state;
    WizardResult result = WizardResult::Nothing;
    std::vector<ImRect> bodies;

    Wizard() {
        h.gui().log_painted_text = true;
        spec.page_count = 3;
        spec.header = "From Tasks, a plugin";
        spec.skip_label = "Skip the tour";
    }
    void frame() {
        h.frame([&] {
            const KitContext kit{theme, face};
            result = show_plugin_wizard(h.gui(), state, spec, kit, [&](const ImRect& body) { bodies.push_back(body); },
                                        h.time());
        });
    }
    void frames_until(double t, double step = 0.05) {
        while (h.time() + step <= t + 1e-9) {
            h.advance(step);
            frame();
        }
    }
};

TEST_F(Wizard, AutoplayMovesOnAfterItsSecondsAndStopsOnTheLastPage) {
    spec.autoplay = true;
    spec.seconds_per_page = 3.0;
    frame();
    frames_until(2.9);
    EXPECT_EQ(state.index, 0u);
    frames_until(3.05);
    EXPECT_EQ(state.index, 1u);
    frames_until(9.5);
    EXPECT_EQ(state.index, 2u);
    frames_until(20.0);
    EXPECT_EQ(state.index, 2u);
    EXPECT_EQ(result, WizardResult::Nothing);
}

TEST_F(Wizard, AStalledFrameCountsATenthOfASecondAndSpacePauses) {
    spec.autoplay = true;
    spec.seconds_per_page = 3.0;
    frame();
    h.advance(5.0);
    frame();
    EXPECT_NEAR(state.elapsed, 0.1, 1e-9);
    EXPECT_EQ(state.index, 0u);

    h.key(Key::Space);
    h.advance(0.05);
    frame();
    EXPECT_TRUE(state.paused);
    const double kept = state.elapsed;
    frames_until(h.time() + 10.0);
    EXPECT_EQ(state.index, 0u);
    EXPECT_DOUBLE_EQ(state.elapsed, kept);
    h.key(Key::Space);
    h.advance(0.05);
    frame();
    EXPECT_FALSE(state.paused);
    h.advance(0.05);
    frame();
    EXPECT_GT(state.elapsed, kept);  // counting on from where it stopped
    EXPECT_EQ(state.index, 0u);
}

TEST_F(Wizard, KeysStepFinishAndClose) {
    frame();
    h.key(Key::ArrowLeft);  // on the first page: nothing
    frame();
    EXPECT_EQ(state.index, 0u);
    h.key(Key::ArrowRight);
    frame();
    h.key(Key::Enter);
    frame();
    EXPECT_EQ(state.index, 2u);
    frame();
    EXPECT_FALSE(h.painted_rect("Skip the tour"));  // not on the last page
    EXPECT_TRUE(h.painted_rect("Done"));

    spec.can_advance = false;
    h.key(Key::Enter);
    frame();
    EXPECT_EQ(result, WizardResult::Nothing);
    spec.can_advance = true;
    h.key(Key::Enter);
    frame();
    EXPECT_EQ(result, WizardResult::Done);

    h.key(Key::Escape);
    frame();
    EXPECT_EQ(result, WizardResult::Closed);
}

TEST_F(Wizard, SkipClosesAndTheBodySitsInsideTheCard) {
    frame();
    frame();
    const auto skip = h.painted_rect("Skip the tour");
    ASSERT_TRUE(skip);
    ASSERT_FALSE(bodies.empty());
    const ImRect body = bodies.back();
    EXPECT_FLOAT_EQ(body.GetWidth(), 640.0f - 88.0f);
    EXPECT_FLOAT_EQ(body.GetHeight(), 460.0f - 120.0f);
    // Skip is laid out at design size and painted under a zoom of 1.2 about the screen's centre;
    // a click where it is painted reaches it.
    const ImVec2 shown = skip->GetCenter();
    h.pointer_move(shown);
    frame();
    h.pointer_press(shown);
    frame();
    h.pointer_release(shown);
    frame();
    EXPECT_EQ(result, WizardResult::Closed);
}

TEST(WizardKeys, OnlyEscapeCountsWhileAFieldHasTheKeys) {
    Harness h;
    WizardKeys free_keys, busy;
    h.key(Key::Enter);
    h.frame([&] {
        free_keys = wizard_keys(h.gui(), true);
        busy = wizard_keys(h.gui(), false);
    });
    EXPECT_EQ(free_keys, (WizardKeys{true, false, false, false}));
    EXPECT_EQ(busy, WizardKeys{});
}

}  // namespace
}  // namespace tavrik
