// The motion clocks on a settable clock: restarts after an absence, play time that advances
// once a frame by at most 0.1 s, the brief window, and frame indexes under each motion mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/views/images/motion_clocks.h"

namespace tavrik {
namespace {
namespace motion_clocks_test {

TEST(MotionClock, CountsFromComingIntoViewAndRestartsAfterAnAbsence) {
    MotionTables tables;
    EXPECT_TRUE(std::isinf(motion_clock(tables, MotionMode::Off, {5.0, 1}, 7)));
    EXPECT_TRUE(tables.seen.empty());
    EXPECT_EQ(motion_clock(tables, MotionMode::Briefly, {5.0, 1}, 7), 0.0);
    EXPECT_EQ(motion_clock(tables, MotionMode::Briefly, {5.5, 2}, 7), 0.5);
    // Over a second away but asked in the very next frame: not an absence.
    EXPECT_EQ(motion_clock(tables, MotionMode::Briefly, {7.0, 3}, 7), 2.0);
    // Over a second and whole frames away: a new start.
    EXPECT_EQ(motion_clock(tables, MotionMode::Briefly, {9.0, 10}, 7), 0.0);
    EXPECT_EQ(motion_clock(tables, MotionMode::Always, {9.25, 11}, 7), 0.25);
}

TEST(HoverPlayClock, PlaysWhileHoveredOrBrieflyAndHoldsWhereItStopped) {
    MotionTables tables;
    int repaints = 0;
    const MotionRepaint repaint = [&](double s) {
        EXPECT_NEAR(s, 1.0 / 30.0, 1e-12);
        ++repaints;
    };
    struct Step {
        double t;
        std::uint64_t frame;
        bool hovered;
        MotionMode mode;
        bool playing;
        double played;
    };
    const Step steps[] = {
        {0.0, 1, false, MotionMode::Briefly, true, 0.0},   // the brief window opens
        {0.05, 2, false, MotionMode::Briefly, true, 0.05},
        {0.05, 2, true, MotionMode::Briefly, true, 0.05},  // a second call in the frame adds nothing
        {1.05, 3, false, MotionMode::Briefly, true, 0.15}, // one frame's step is at most 0.1 s
        {4.5, 4, false, MotionMode::Briefly, false, 0.25}, // past the window: it holds
        {4.6, 5, false, MotionMode::Briefly, false, 0.25},
        {4.7, 6, true, MotionMode::Briefly, true, 0.25},   // hovered: it plays on
        {4.75, 7, false, MotionMode::Always, true, 0.30},  // always: as hovered
        {4.8, 8, true, MotionMode::Off, false, 0.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        const PlayClock c = hover_play_clock(tables, s.mode, {s.t, s.frame}, 1, s.hovered, repaint);
        EXPECT_EQ(c.playing, s.playing);
        EXPECT_NEAR(c.played, s.played, 1e-9);
    }
    EXPECT_EQ(repaints, 6);
}

TEST(AnimationFrameIndex, PicksTheFrameUnderEachMode) {
    const ImRect rect(10, 10, 30, 30);
    const ImVec2 away(100, 100), edge(34, 34);
    {
        MotionTables tables;
        EXPECT_EQ(animation_frame_index(tables, MotionMode::Off, {0, 1}, 1, rect, edge, 5, false, 1.0, {}), 4u);
        EXPECT_EQ(animation_frame_index(tables, MotionMode::Off, {0, 1}, 1, rect, edge, 5, true, 1.0, {}), 0u);
        EXPECT_EQ(animation_frame_index(tables, MotionMode::Off, {0, 1}, 1, rect, edge, 0, false, 1.0, {}), 0u);
    }
    // Hovered at the 4-point margin, 0.1 s a frame: 1.0 s of play after ten frames.
    auto played_for = [&](MotionTables& tables, std::uint64_t id, int frames, ImVec2 pointer, std::size_t n, bool loop,
                          double duration) {
        std::size_t index = 0;
        for (int f = 0; f <= frames; ++f)
            index = animation_frame_index(tables, MotionMode::Always, {10.0 + 0.1 * f, std::uint64_t(f + 1)}, id, rect,
                                          pointer, n, loop, duration, {});
        return index;
    };
    MotionTables tables;
    EXPECT_EQ(played_for(tables, 1, 13, edge, 4, true, 1.0), 1u);    // 1.3 s: 0.3 of a run, of 4 frames
    EXPECT_EQ(played_for(tables, 2, 5, away, 5, false, 1.0), 2u);    // 0.5 s of 4 steps rounds to 2
    EXPECT_EQ(played_for(tables, 3, 30, away, 5, false, 1.0), 4u);   // past the end: the last
    EXPECT_EQ(played_for(tables, 4, 5, away, 1, true, 1.0), 0u);     // one frame
    EXPECT_EQ(played_for(tables, 5, 5, away, 4, true, 0.0), 0u);     // no duration
}

TEST(MotionTables, PruneOnlyPastTheirSizeAndAge) {
    MotionTables tables;
    for (std::uint64_t id = 0; id <= 2048; ++id) motion_clock(tables, MotionMode::Briefly, {0.0, 1}, id);
    motion_clock(tables, MotionMode::Briefly, {59.0, 2}, 5000);
    EXPECT_EQ(tables.seen.size(), 2050u);  // none is 60 s old yet
    motion_clock(tables, MotionMode::Briefly, {60.0, 3}, 5001);
    EXPECT_EQ(tables.seen.size(), 2u);
}

}  // namespace motion_clocks_test
}  // namespace
}  // namespace tavrik
