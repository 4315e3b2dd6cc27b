#include "ui/looks/onboarding/slide_deck.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/kit/harness/harness.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

TEST(DeckZoom, FollowsTheWindowInStepsOfAFifth) {
    struct Case {
        float w, h, zoom;
    };
    for (const Case& c : std::vector<Case>{{2560, 1440, 1.5f},
                                           {1920, 1080, 1.4f},
                                           {1280, 800, 1.05f},
                                           {700, 500, 1.0f},
                                           {300, 200, 0.6f}}) {
        EXPECT_FLOAT_EQ(deck_zoom(c.w, c.h), c.zoom) << c.w << " x " << c.h;
    }
}

class SlideDeckTest : public ::testing::Test {
protected:
    SlideDeckTest() { h.frame({}); }

    // One frame at time `now`; the contents answer with `answer` and count their calls.
    std::uint8_t play(double now, const std::function<void(SlideFrame&)>& answer = {}) {
        h.set_time(now);
        std::uint8_t result = deck_open;
        h.frame([&] {
            result = play_slide_deck(state, h.gui(), spec, theme, now, [&](SlideFrame& f) {
                seen.push_back(f.armed.has_value());
                if (answer) answer(f);
            });
        });
        return result;
    }

    Harness h{HarnessOptions{.screen_size = {1280, 800}}};
    Theme theme = Theme::base_dark();
    SlideDeckState state{};
    SlideDeckSpec spec{.autoplay = true, .duration = 3.0, .name = "deck", .count = 3};
    std::vector<bool> seen;
};

TEST_F(SlideDeckTest, ClockRunsInSmallStepsOnlyWhileTheWindowIsInFront) {
    play(0.0);
    play(0.05);
    EXPECT_DOUBLE_EQ(state.elapsed, 0.05);
    play(5.05);  // the window slept: one frame moves the clock 0.1 s at most
    EXPECT_NEAR(state.elapsed, 0.15, 1e-9);
    play(5.0);  // a clock going back moves nothing
    EXPECT_NEAR(state.elapsed, 0.15, 1e-9);
    h.set_window_focused(false);
    play(5.05);
    EXPECT_NEAR(state.elapsed, 0.15, 1e-9);
    EXPECT_DOUBLE_EQ(state.last_time, 5.05);
    h.set_window_focused(true);
    spec.hold = true;
    play(5.1);
    EXPECT_NEAR(state.elapsed, 0.15, 1e-9);
    EXPECT_FALSE(seen.back());  // holding disarms the automatic advance
}

TEST_F(SlideDeckTest, MovesOnAfterItsTimeButNotPastTheLastSlide) {
    double now = 0.0;
    play(now);
    while (state.index == 0 && now < 10.0) play(now += 0.1);
    EXPECT_NEAR(now, 3.0, 0.11);
    EXPECT_EQ(state.elapsed, 0.0);
    while (state.index == 1 && now < 10.0) play(now += 0.1);
    EXPECT_EQ(state.index, 2u);
    seen.clear();
    for (int i = 0; i < 60; ++i) play(now += 0.1);
    EXPECT_EQ(state.index, 2u);
    EXPECT_EQ(seen.back(), false);
    EXPECT_GT(state.elapsed, 5.0);  // the clock still runs on the last slide
}

TEST_F(SlideDeckTest, SpaceTogglesThePauseOnlyWhileArmed) {
    play(0.0);
    h.key(Key::Space);
    play(0.1);
    EXPECT_TRUE(state.paused);
    const double held = state.elapsed;
    for (double t = 0.2; t < 5.0; t += 0.1) play(t);
    EXPECT_EQ(state.index, 0u);
    EXPECT_DOUBLE_EQ(state.elapsed, held);
    h.key(Key::Space);
    play(5.0);
    EXPECT_FALSE(state.paused);
    play(5.1);
    EXPECT_NEAR(state.elapsed, held + 0.1, 1e-9);  // resumes where it stopped

    play(5.2, [](SlideFrame& f) { f.toggle_pause = true; });
    EXPECT_TRUE(state.paused);

    state = SlideDeckState{.index = 2, .last_time = 6.0};
    h.key(Key::Space);
    play(6.1);
    EXPECT_FALSE(state.paused);
    play(6.2, [](SlideFrame& f) { f.toggle_pause = true; });
    EXPECT_FALSE(state.paused);
}

TEST_F(SlideDeckTest, TargetsOutsideTheDeckOrOnTheCurrentSlideAreIgnored) {
    play(0.0);
    play(1.0);
    const double elapsed = state.elapsed;
    play(1.0, [](SlideFrame& f) { f.target = 3; });
    EXPECT_EQ(state.index, 0u);
    play(1.0, [](SlideFrame& f) { f.target = 0; });
    EXPECT_EQ(state.index, 0u);
    EXPECT_DOUBLE_EQ(state.elapsed, elapsed);

    state.paused = true;
    play(1.0, [](SlideFrame& f) { f.target = 2; });
    EXPECT_EQ(state.index, 2u);
    EXPECT_EQ(state.elapsed, 0.0);
    EXPECT_FALSE(state.paused);
}

TEST_F(SlideDeckTest, KeysCountOnlyWithAFreeKeyboardExceptEscape) {
    const Id field = make_id("field");
    SlideFrame* last = nullptr;
    bool next = false, previous = false;
    auto record = [&](SlideFrame& f) {
        next = f.next;
        previous = f.previous;
        last = &f;
    };
    play(0.0);
    h.key(Key::Enter);
    h.key(Key::ArrowLeft);
    EXPECT_EQ(play(0.1, record), deck_open);
    EXPECT_TRUE(next);
    EXPECT_TRUE(previous);
    (void)last;

    auto focused = [&](SlideFrame& f) {
        record(f);
        h.gui().register_focusable(field);
    };
    h.gui().request_focus(field);
    play(0.2, focused);
    h.key(Key::ArrowRight);
    h.key(Key::Space);
    play(0.3, focused);
    EXPECT_FALSE(next);
    EXPECT_FALSE(state.paused);
    h.key(Key::Escape);
    EXPECT_EQ(play(0.4, focused), deck_closed);
}

TEST_F(SlideDeckTest, EscapeWinsOverAnAnswerAndAnAnswerStopsTheAdvance) {
    play(0.0);
    state.elapsed = 10.0;
    EXPECT_EQ(play(0.0, [](SlideFrame& f) { f.result = deck_done; }), deck_done);
    EXPECT_EQ(state.index, 0u);
    h.key(Key::Escape);
    EXPECT_EQ(play(0.0, [](SlideFrame& f) { f.result = deck_done; }), deck_closed);
}

TEST_F(SlideDeckTest, SlideIsDrawnAtDesignSizeAndScaledAboutTheCentre) {
    // 1280 x 800 zooms by 1.05 about (640, 400).
    const Color32 marker{10, 200, 30, 255};
    ImRect card;
    bool clicked = false;
    auto draw = [&](SlideFrame& f) {
        card = f.card;
        fill(region_painter(), ImRect(f.card.Min, f.card.Min + ImVec2(10, 10)), 0.0f, marker);
        paint_galley(region_painter(), f.card.Min + ImVec2(100, 0),
                     layout_job(LayoutJob::simple("Slide text", TextFormat{.size = 20.0f}, 400.0f)), Color32::rgb(200, 200, 200));
        const ImRect button(f.card.Min + ImVec2(20, 20), f.card.Min + ImVec2(60, 50));
        clicked |= kit_button(KitContext{theme, default_ui_face()}, button, make_id("probe"), Icon{}, "Go",
                              Tone::Primary)
                       .clicked;
    };
    play(0.0, draw);
    EXPECT_FLOAT_EQ(card.Min.x, 320.0f);
    EXPECT_FLOAT_EQ(card.Min.y, 170.0f);
    EXPECT_FLOAT_EQ(card.GetWidth(), 640.0f);

    // The marker's design corner (320, 170) lands at 640 + (320 − 640) × 1.05 = 304, 400 − 230 × 1.05.
    ImRect marked(ImVec2(1e9f, 1e9f), ImVec2(-1e9f, -1e9f));
    for (ImDrawList* dl : h.draw_data().lists)
        for (const ImDrawVert& v : dl->VtxBuffer)
            if (v.col == marker.to_imgui()) marked.Add(v.pos);
    EXPECT_NEAR(marked.Min.x, 304.0f, 0.01f);
    EXPECT_NEAR(marked.Min.y, 158.5f, 0.01f);
    EXPECT_NEAR(marked.GetWidth(), 10.5f, 0.01f);

    // Its texts are laid out again at the scaled size, where the scale puts them.
    const PaintedText* text = nullptr;
    for (const PaintedText& p : h.painted_text())
        if (p.text == "Slide text") text = &p;
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->fonts.empty());
    EXPECT_FLOAT_EQ(text->fonts.front().size_px, 21.0f);
    EXPECT_NEAR(text->rect.Min.x, 640 + (420 - 640) * 1.05f, 1.0f);
    EXPECT_NEAR(text->rect.Min.y, 400 + (170 - 400) * 1.05f, 1.0f);

    // A click where the button shows (its scaled middle) reaches it.
    const ImVec2 shown(640 + (360 - 640) * 1.05f, 400 + (205 - 400) * 1.05f);
    h.pointer_move(shown);
    play(0.0, draw);
    h.pointer_press(shown);
    play(0.0, draw);
    h.pointer_release(shown);
    play(0.0, draw);
    EXPECT_TRUE(clicked);
}

}  // namespace
}  // namespace tavrik
