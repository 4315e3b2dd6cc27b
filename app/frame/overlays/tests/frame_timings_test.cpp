// The frame-timings panel's rows from a recorded frame.
#include "app/frame/overlays/frame_timings.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(FrameTimings, RowsFollowWhatTheFrameRecorded) {
    FrameRecord last;
    last.ms = 4.256;
    last.allocations = 12;
    last.shapes = 300;
    last.draw_calls = 7;
    const std::vector<FramePoint> times = {{8.5, 3.0}, {9.0, 5.0}, {9.4, 4.0}, {10.0, 4.256}};

    FrameTimingsBody plain = frame_timings_body(last, times, 10.0);
    ASSERT_EQ(plain.rows.size(), 2u);  // with the sparkline: three rows
    EXPECT_EQ(plain.rows[0], (TimingRow{"clock", "3 frames a second", "the last 4.26 ms, 12 allocations"}));
    EXPECT_EQ(plain.rows[1], (TimingRow{"image", "300 shapes, 7 draw calls", std::nullopt}));
    EXPECT_EQ(plain.durations, (std::vector<double>{3.0, 5.0, 4.0, 4.256}));

    last.texture_bytes = 2048;
    last.samples = {{"show_editors", 2.5}, {"show_overlays", 1.004}, {"show_tools", 0.5}, {"status", 0.1}};
    FrameTimingsBody spans = frame_timings_body(last, times, 10.0);
    ASSERT_EQ(spans.rows.size(), 3u);  // no repaint causes: four rows with the sparkline
    EXPECT_EQ(spans.rows[1].detail, "2 KB of textures sent");
    EXPECT_EQ(spans.rows[2].text, "show_editors 2.50, show_overlays 1.00, show_tools 0.50");

    last.causes = {{"update.cpp", 120}, {"wizard.cpp", 9}};
    FrameTimingsBody all = frame_timings_body(last, times, 10.0);
    ASSERT_EQ(all.rows.size(), 4u);
    EXPECT_EQ(all.rows[3].text, "Asked by update.cpp:120, wizard.cpp:9");
}

}  // namespace
}  // namespace tavrik
