#include <gtest/gtest.h>

#include "ui/kit/gui/response.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

// A press held over many frames stays one drag: ImGui keeps the active id only while
// something keeps it alive, so without that the drag ends after two frames.
TEST(Interact, APressHeldOverManyFramesStaysOneDrag) {
    Harness h;
    const ImRect rect(10, 10, 110, 40);
    const Id id = make_id("handle");
    Response r;
    auto body = [&] { r = interact(rect, id, Sense::drags()); };
    h.pointer_move({20, 20});
    h.frame(body);
    h.pointer_press({20, 20});
    h.frame(body);
    EXPECT_TRUE(r.pressed);
    int started = 0;
    float moved = 0.0f;
    for (int i = 1; i <= 12; ++i) {
        h.pointer_move({20.0f + 10.0f * static_cast<float>(i), 20});
        h.frame(body);
        EXPECT_TRUE(r.dragged) << "frame " << i;
        EXPECT_FALSE(r.drag_stopped) << "frame " << i;
        started += r.drag_started ? 1 : 0;
        moved += r.drag_delta.x;
    }
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(moved, 120.0f);
    h.pointer_release({140, 20});
    h.frame(body);
    EXPECT_FALSE(r.dragged);
    EXPECT_TRUE(r.drag_stopped);
}

// A click needs the press to last until the release, however many frames that takes.
TEST(Interact, AClickReleasedLongAfterThePressStillCounts) {
    Harness h;
    const ImRect rect(10, 10, 110, 40);
    const Id id = make_id("button");
    Response r;
    auto body = [&] { r = interact(rect, id, Sense::clicks()); };
    h.pointer_move({20, 20});
    h.frame(body);
    h.pointer_press({20, 20});
    h.frame(body);
    for (int i = 0; i < 10; ++i) h.frame(body);
    h.pointer_release({20, 20});
    h.frame(body);
    EXPECT_TRUE(r.clicked);
}

}  // namespace
}  // namespace tavrik
