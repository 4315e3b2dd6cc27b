#include "ui/kit/widgets/hover_card_state.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// A settable clock driving one or two anchors through the card's states.
struct HoverHarness {
    HoverCardSlots slots;
    double now = 0.0;

    HoverCardFrame frame(ImGuiID owner, bool hovered, std::optional<ImVec2> pointer = {},
                         bool interactive = false, bool busy = false, bool enabled = true) {
        HoverCardInput in;
        in.owner = owner;
        in.anchor = owner == 1 ? kA : kB;
        in.interactive = interactive;
        in.enabled = enabled;
        in.hovered = hovered;
        in.pointer = pointer;
        in.busy = busy;
        in.now = now;
        return hover_card_step(slots, in);
    }

    static inline const CardRect kA{{100, 100}, {140, 120}};
    static inline const CardRect kB{{100, 200}, {140, 220}};
};

const ImVec2 kOnA{120, 110};
const ImVec2 kNowhere{500, 500};

TEST(HoverCardState, OpensAfterDelayThenFadesIn) {
    HoverHarness h;
    auto f = h.frame(1, true, kOnA);
    EXPECT_FALSE(f.draw);
    ASSERT_TRUE(f.repaint_after);
    EXPECT_NEAR(*f.repaint_after, 0.45, 1e-9);  // a repaint when the delay ends, not next frame
    h.now = 0.30;
    f = h.frame(1, true, kOnA);
    EXPECT_FALSE(f.draw);
    EXPECT_NEAR(*f.repaint_after, 0.15, 1e-9);
    h.now = 0.52;  // e = 0.07: half-way through the 0.14 s appearance
    f = h.frame(1, true, kOnA);
    EXPECT_TRUE(f.draw);
    EXPECT_NEAR(f.opacity, 1.0 - 0.125, 1e-6);
    EXPECT_EQ(*f.repaint_after, 0.0);
    h.now = 0.60;
    f = h.frame(1, true, kOnA);
    EXPECT_TRUE(f.draw);
    EXPECT_FLOAT_EQ(f.opacity, 1.0f);
    EXPECT_FALSE(f.repaint_after);  // shown: no repaint asked
}

TEST(HoverCardState, LeavingBeforeItShowsDrawsNothingAndClears) {
    HoverHarness h;
    h.frame(1, true, kOnA);
    h.now = 0.3;
    h.frame(1, true, kOnA);
    h.now = 0.31;
    auto f = h.frame(1, false, kNowhere);
    EXPECT_FALSE(f.draw);
    EXPECT_FALSE(h.slots.slot);
    EXPECT_FALSE(h.slots.leaving);
}

TEST(HoverCardState, FadesOutOverATenthAndReturnsOnHover) {
    HoverHarness h;
    h.frame(1, true, kOnA);
    h.now = 1.0;
    h.frame(1, true, kOnA);
    h.now = 1.05;
    auto f = h.frame(1, false, kNowhere);
    EXPECT_TRUE(f.draw);
    EXPECT_FLOAT_EQ(f.opacity, 1.0f);  // leaving starts now
    h.now = 1.10;
    f = h.frame(1, false, kNowhere);
    EXPECT_NEAR(f.opacity, 0.25, 1e-6);  // (1 - 0.5)^2
    h.now = 1.11;
    f = h.frame(1, true, kOnA);  // back: full strength at once
    EXPECT_FLOAT_EQ(f.opacity, 1.0f);
    EXPECT_FALSE(h.slots.leaving);
    h.now = 1.2;
    h.frame(1, false, kNowhere);
    h.now = 1.3;
    f = h.frame(1, false, kNowhere);
    EXPECT_FALSE(f.draw);
    EXPECT_FALSE(h.slots.slot);
}

TEST(HoverCardState, AnotherAnchorTakesTheSlotAtOnce) {
    HoverHarness h;
    h.frame(1, true, kOnA);
    h.now = 1.0;
    EXPECT_TRUE(h.frame(1, true, kOnA).draw);
    h.now = 1.02;
    EXPECT_FALSE(h.frame(2, true, ImVec2{120, 210}).draw);  // claims, waits its own delay
    EXPECT_EQ(h.slots.slot->owner, 2u);
    EXPECT_FALSE(h.frame(1, false, ImVec2{120, 210}).draw);  // A: no longer current, gone
    h.now = 1.02 + 0.45 + 0.2;
    EXPECT_TRUE(h.frame(2, true, ImVec2{120, 210}).draw);
}

TEST(HoverCardState, InteractiveCardKeptAcrossCorridorAndShortAbsence) {
    HoverHarness h;
    const CardRect card{{148, 94}, {300, 200}};
    h.frame(1, true, kOnA, true);
    h.now = 1.0;
    ASSERT_TRUE(h.frame(1, true, kOnA, true).draw);
    h.slots.card = HoverCardSlots::Drawn{1, card};
    h.now = 1.01;
    auto f = h.frame(1, false, ImVec2{144, 110}, true);  // in the 8-pt gap
    EXPECT_TRUE(f.draw);
    EXPECT_FLOAT_EQ(f.opacity, 1.0f);
    h.now = 1.02;
    f = h.frame(1, false, ImVec2{200, 150}, true);  // on the card
    EXPECT_FLOAT_EQ(f.opacity, 1.0f);
    h.now = 1.10;  // off everything for 0.08 s: held
    f = h.frame(1, false, kNowhere, true);
    EXPECT_TRUE(f.draw);
    EXPECT_FLOAT_EQ(f.opacity, 1.0f);
    EXPECT_NEAR(*f.repaint_after, 0.15, 1e-9);
    h.now = 1.12;
    EXPECT_FLOAT_EQ(h.frame(1, false, ImVec2{200, 150}, true).opacity, 1.0f);
    h.now = 1.30;  // gone longer than the hold: fade starts
    f = h.frame(1, false, kNowhere, true);
    EXPECT_TRUE(f.draw);
    h.now = 1.35;
    f = h.frame(1, false, kNowhere, true);
    EXPECT_NEAR(f.opacity, 0.25, 1e-6);
    h.now = 1.41;
    EXPECT_FALSE(h.frame(1, false, kNowhere, true).draw);
    EXPECT_FALSE(h.slots.card);
}

TEST(HoverCardState, PressOutsideStartsFadeWithoutHold) {
    HoverHarness h;
    h.frame(1, true, kOnA, true);
    h.now = 1.0;
    h.frame(1, true, kOnA, true);
    h.slots.card = HoverCardSlots::Drawn{1, {{148, 94}, {300, 200}}};
    h.now = 1.01;
    auto f = h.frame(1, false, kNowhere, true, /*busy=*/true);
    EXPECT_TRUE(f.draw);
    ASSERT_TRUE(h.slots.leaving);
    EXPECT_EQ(*h.slots.leaving, 1.01);
}

TEST(HoverCardState, DisabledClosesAtOnce) {
    HoverHarness h;
    h.frame(1, true, kOnA);
    h.now = 1.0;
    ASSERT_TRUE(h.frame(1, true, kOnA).draw);
    EXPECT_FALSE(h.frame(1, true, kOnA, false, false, /*enabled=*/false).draw);
    EXPECT_FALSE(h.slots.slot);
}

TEST(HoverCardState, SideFlipsOnlyWhenTheOtherSideFits) {
    const CardRect screen{{0, 0}, {1000, 800}};
    const ImVec2 size{264, 200};
    struct Case {
        CardSide preferred;
        CardRect anchor;
        CardSide used;
    } cases[] = {
        {CardSide::Right, {{100, 100}, {200, 120}}, CardSide::Right},
        {CardSide::Right, {{700, 100}, {800, 120}}, CardSide::Left},
        {CardSide::Right, {{100, 100}, {900, 120}}, CardSide::Right},  // neither fits
        {CardSide::Left, {{100, 100}, {200, 120}}, CardSide::Right},
        {CardSide::Below, {{100, 700}, {200, 720}}, CardSide::Above},
        {CardSide::Above, {{100, 50}, {200, 70}}, CardSide::Below},
        {CardSide::Below, {{100, 100}, {200, 120}}, CardSide::Below},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hover_card_side(c.preferred, c.anchor, size, screen), c.used);
}

TEST(HoverCardState, OriginSlidesIn) {
    const CardRect anchor{{100, 100}, {200, 120}};
    const ImVec2 size{80, 40};
    auto right = hover_card_origin(CardSide::Right, anchor, size, 0.0f);
    EXPECT_EQ(right.x, 216.0f);
    EXPECT_EQ(right.y, 94.0f);
    EXPECT_EQ(hover_card_origin(CardSide::Right, anchor, size, 1.0f).x, 208.0f);
    EXPECT_EQ(hover_card_origin(CardSide::Left, anchor, size, 1.0f).x, 12.0f);
    auto below = hover_card_origin(CardSide::Below, anchor, size, 1.0f);
    EXPECT_EQ(below.x, 110.0f);
    EXPECT_EQ(below.y, 126.0f);
    EXPECT_EQ(hover_card_origin(CardSide::Above, anchor, size, 0.5f).y, 100 - 6 - 2 - 40);
}

TEST(HoverCardState, ACardNearTheEdgeIsMovedInside) {
    const CardRect screen{{0, 0}, {1000, 800}};
    struct Case {
        ImVec2 origin, size, kept;
    };
    const Case cases[] = {
        {{400, 300}, {80, 40}, {400, 300}},    // inside: left where it is
        {{960, 20}, {80, 40}, {912, 20}},      // past the right edge
        {{-30, 20}, {80, 40}, {8, 20}},        // past the left edge
        {{400, 790}, {80, 40}, {400, 752}},    // past the bottom
        {{400, -50}, {80, 40}, {400, 8}},      // past the top
        {{100, 100}, {1200, 40}, {8, 100}},    // wider than the screen: from the left margin
    };
    for (const Case& c : cases) {
        const ImVec2 kept = keep_card_on_screen(c.origin, c.size, screen);
        EXPECT_EQ(kept.x, c.kept.x) << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(kept.y, c.kept.y) << c.origin.x << "," << c.origin.y;
    }
}

}  // namespace
}  // namespace tavrik
