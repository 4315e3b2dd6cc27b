#include "ui/kit/window/frame_pace.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(FramePace, ARepaintWaitsOutTheDisplaysFrameAfterTheLastOne) {
    struct Row {
        const char* name;
        int refresh_hz;
        double last_start, wanted, expected;
    };
    const Row rows[] = {
        {"asked right after a frame at 60 Hz", 60, 10.0, 10.001, 10.0 + 1.0 / 60.0},
        {"asked for now, the frame time long past", 60, 10.0, 11.0, 11.0},
        {"asked later than the frame time", 60, 10.0, 10.5, 10.5},
        {"a 144 Hz display", 144, 10.0, 10.0, 10.0 + 1.0 / 144.0},
        {"an unknown rate is 60 a second", 0, 10.0, 10.0, 10.0 + 1.0 / 60.0},
        {"a driver's made-up rate is unknown", 100000, 10.0, 10.0, 10.0 + 1.0 / 60.0},
        {"no frame yet", 60, -1.0e300, 0.0, 0.0},
    };
    for (const Row& row : rows) {
        FramePace pace{display_frame_seconds(row.refresh_hz), row.last_start};
        EXPECT_DOUBLE_EQ(paced_repaint(pace, row.wanted), row.expected) << row.name;
    }
    // A chain of repaints each asked at once after its frame comes at the display's rate.
    FramePace pace{display_frame_seconds(0), 0.0};
    int frames = 0;
    for (double at = 0.0; at < 1.0; at = paced_repaint(pace, at + 0.001), ++frames) pace.last_start = at;
    EXPECT_EQ(frames, 60);
}

}  // namespace
}  // namespace tavrik
