#include "ui/looks/onboarding/welcome_tour.h"

#include "ui/looks/onboarding/slide_deck.h"
#include "ui/looks/onboarding/tests/onboarding_fixture.h"
#include "ui/looks/onboarding/welcome_slides.h"
#include "ui/looks/onboarding/welcome_stage.h"

namespace tavrik {
namespace {

using commands::Command;

class WelcomeTourTest : public OnboardingTest {
protected:
    WelcomeTourTest() : OnboardingTest(HarnessOptions{.screen_size = {1280, 800}}) {}

    // One frame at t; whether the tour stays open.
    bool frame_at(double t, bool focused_field = false) {
        h.set_time(t);
        bool open = false;
        h.frame([&] {
            if (focused_field) h.gui().register_focusable(field);
            open = run_welcome_tour(state, h.gui(), kit, "Megan", chords, still, t, top);
        });
        return open;
    }

    ChordSource chords = [](Command c) -> std::optional<std::string> {
        if (c == Command::QuickOpen) return "Ctrl+P";
        return std::nullopt;
    };
    TourState state{};
    bool still = false;
    float top = 0.0f;
    const Id field = make_id("some-field");
};

// Clicks above the tour, where the window's title bar is, reach none of the tour's controls.
TEST_F(WelcomeTourTest, ClicksOnTheTitleBarAreNotTheTours) {
    top = 40.0f;
    still = true;
    double t = 0.0;
    ASSERT_TRUE(frame_at(t));
    for (float x = 4.0f; x < 1280.0f; x += 24.0f) {
        for (float y : {4.0f, 20.0f, 36.0f}) {
            h.pointer_move({x, y});
            ASSERT_TRUE(frame_at(t += 0.02));
            h.pointer_press({x, y});
            ASSERT_TRUE(frame_at(t += 0.02));
            h.pointer_release({x, y});
            ASSERT_TRUE(frame_at(t += 0.02)) << x << "," << y;
            EXPECT_EQ(state.page, 0u) << x << "," << y;
        }
    }
}

TEST(WelcomeSpec, PagesHaveTheirTimes) {
    struct Case {
        std::uint32_t page;
        bool auto_advance;
        double seconds;
    };
    for (const Case c : {Case{0, true, 7.4}, Case{1, true, 8.7}, Case{2, true, 8.9}, Case{3, true, 8.5},
                         Case{4, true, 11.1}, Case{5, true, 8.3}, Case{6, false, 0.0}}) {
        const WizardSpec spec = welcome_spec(c.page, false);
        EXPECT_EQ(spec.auto_advance, c.auto_advance) << c.page;
        EXPECT_DOUBLE_EQ(spec.page_seconds, c.seconds) << c.page;
        EXPECT_EQ(spec.page_count, 7u);
        EXPECT_EQ(spec.id, "welcome");
    }
    EXPECT_TRUE(welcome_spec(2, true).still);
    EXPECT_EQ(page_animation_end(0), 4.9);
    EXPECT_EQ(page_animation_end(5), 5.8);
    EXPECT_FALSE(page_animation_end(6).has_value());
}

TEST_F(WelcomeTourTest, FirstPageMovesOnAfterItsTime) {
    double t = 0.0;
    frame_at(t);
    while (state.page == 0 && t < 20.0) frame_at(t += 0.1);
    EXPECT_NEAR(t, 7.4, 0.11);
    EXPECT_EQ(state.page, 1u);
    EXPECT_EQ(state.elapsed, 0.0);
}

TEST_F(WelcomeTourTest, SpacePausesAndResumes) {
    frame_at(0.0);
    frame_at(1.0);
    h.key(Key::Space);
    frame_at(1.1);
    ASSERT_TRUE(state.paused);
    const double held = state.elapsed;
    for (double t = 1.2; t < 12.0; t += 0.1) frame_at(t);
    EXPECT_EQ(state.page, 0u);
    EXPECT_EQ(state.elapsed, held);
    EXPECT_FALSE(h.last_output().repaint_after.has_value());  // nothing moves while paused
    h.key(Key::Space);
    frame_at(12.0);
    frame_at(12.1);
    EXPECT_FALSE(state.paused);
    EXPECT_NEAR(state.elapsed, held + 0.1, 1e-9);
}

TEST_F(WelcomeTourTest, KeysMoveBetweenPagesAndEscapeClosesFromAnyPage) {
    frame_at(0.0);
    h.key(Key::ArrowLeft);
    frame_at(0.1);
    EXPECT_EQ(state.page, 0u);  // nothing before the first page
    h.key(Key::ArrowRight);
    frame_at(0.2);
    EXPECT_EQ(state.page, 1u);
    h.key(Key::Enter);
    frame_at(0.3);
    EXPECT_EQ(state.page, 2u);
    h.key(Key::ArrowLeft);
    frame_at(0.4);
    EXPECT_EQ(state.page, 1u);

    // With a field holding the keyboard, only Escape counts.
    h.gui().request_focus(field);
    frame_at(0.5, true);
    for (Key k : {Key::ArrowRight, Key::Enter, Key::ArrowLeft, Key::Space}) {
        h.key(k);
        frame_at(0.6, true);
    }
    EXPECT_EQ(state.page, 1u);
    EXPECT_FALSE(state.paused);
    h.key(Key::Escape);
    EXPECT_FALSE(frame_at(0.7, true));
}

TEST_F(WelcomeTourTest, LastPageFinishesWithTheNextKeyAndNeverMovesOnByItself) {
    state.page = 6;
    state.last_frame_time = 0.0;
    frame_at(0.0);
    for (double t = 0.1; t < 30.0; t += 0.1) ASSERT_TRUE(frame_at(t));
    EXPECT_EQ(state.page, 6u);
    h.key(Key::Space);
    frame_at(30.0);
    EXPECT_FALSE(state.paused);  // no pause control on the last page
    EXPECT_TRUE(h.painted_rect("Start writing").has_value());
    EXPECT_FALSE(h.painted_rect("Skip tour").has_value());
    h.key(Key::Enter);
    EXPECT_FALSE(frame_at(30.1));
}

TEST_F(WelcomeTourTest, WithMotionOffEveryPageStandsAtItsEnd) {
    still = true;
    frame_at(0.0);
    for (std::string_view letter : {"M", "e", "g", "a", "n"}) EXPECT_TRUE(h.painted_rect(letter).has_value());
    frame_at(5.0);
    frame_at(20.0);
    EXPECT_EQ(state.page, 0u);  // no automatic advance
    EXPECT_EQ(state.elapsed, 0.0);
    EXPECT_FALSE(h.last_output().repaint_after.has_value());

    h.key(Key::ArrowRight);
    frame_at(20.1);
    frame_at(20.2);
    // "Formatted as you write" finished: the callout open, no slash.
    EXPECT_TRUE(h.painted_rect("Tip").has_value());
    EXPECT_TRUE(h.painted_rect("Walking in Eryri").has_value());
    EXPECT_FALSE(h.painted_rect("## ").has_value());
    EXPECT_TRUE(h.painted_rect("Formatted as you write").has_value());
}

TEST_F(WelcomeTourTest, CommandRowsShowTheirChordsOrThePalette) {
    state.page = 2;  // "Find anything": Ctrl+P bound, the others not
    frame_at(0.0);
    EXPECT_TRUE(h.painted_rect("Ctrl").has_value());
    EXPECT_TRUE(h.painted_rect("palette").has_value());
    EXPECT_TRUE(h.painted_rect("Open a note").has_value());
}

TEST_F(WelcomeTourTest, RepaintsWhileSomethingMovesOrTheWindowIsAway) {
    frame_at(0.0);
    frame_at(0.1);
    ASSERT_TRUE(h.last_output().repaint_after.has_value());
    EXPECT_EQ(*h.last_output().repaint_after, 0.0);
    h.set_window_focused(false);
    frame_at(60.0);
    EXPECT_EQ(state.page, 0u);  // the clock stands while the window is away
}

// The stage: started once, saved once.
class WelcomeStageTest : public OnboardingTest {
protected:
    void frame_at(double t) {
        h.set_time(t);
        h.frame([&] {
            show_welcome_tour(stage, settings, preview, {}, h.gui(), kit, t,
                              [&](const Settings&) { ++writes; });
        });
    }
    WelcomeStage stage;
    Settings settings;
    bool preview = false;
    int writes = 0;
};

TEST_F(WelcomeStageTest, FirstCloseMarksTheTourSeenAndSavesOnce) {
    frame_at(0.0);
    ASSERT_TRUE(stage.tour.has_value());
    h.key(Key::Escape);
    frame_at(0.1);
    EXPECT_FALSE(stage.tour.has_value());
    EXPECT_TRUE(settings.welcome_seen);
    EXPECT_EQ(writes, 1);
    frame_at(0.2);
    EXPECT_FALSE(stage.tour.has_value());  // not started again

    open_welcome_tour(stage, 0.3);
    frame_at(0.3);
    h.key(Key::Escape);
    frame_at(0.4);
    EXPECT_FALSE(stage.tour.has_value());
    EXPECT_EQ(writes, 1);  // a reopened tour writes nothing
}

TEST_F(WelcomeStageTest, ClosingForACommandMarksTheTourSeen) {
    EXPECT_FALSE(close_welcome_tour(stage, settings, [&](const Settings&) { ++writes; }));
    frame_at(0.0);
    ASSERT_TRUE(stage.tour.has_value());
    EXPECT_TRUE(close_welcome_tour(stage, settings, [&](const Settings&) { ++writes; }));
    EXPECT_FALSE(stage.tour.has_value());
    EXPECT_TRUE(settings.welcome_seen);
    EXPECT_EQ(writes, 1);
}

TEST_F(WelcomeStageTest, PreviewsNeverStartTheTour) {
    preview = true;
    frame_at(0.0);
    EXPECT_FALSE(stage.tour.has_value());
    EXPECT_FALSE(settings.welcome_seen);
}

}  // namespace
}  // namespace tavrik
