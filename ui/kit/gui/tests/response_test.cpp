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

// Two presses over frames of `frame_seconds` each, the second with the window system's count:
// whether the second frame of presses reads as a double click.
bool double_clicked_over(double frame_seconds, std::uint8_t first_clicks, std::uint8_t second_clicks) {
    Harness h;
    const ImRect rect(10, 10, 110, 40);
    const Id id = make_id("row");
    bool doubled = false;
    auto body = [&] { doubled = doubled || interact(rect, id, Sense::clicks()).double_clicked; };
    const auto step = [&] {
        h.advance(frame_seconds);
        h.frame(body);
    };
    h.pointer_move({20, 20});
    step();
    for (std::uint8_t clicks : {first_clicks, second_clicks}) {
        h.push(InputEvent::pointer_button({20, 20}, PointerButton::Primary, true, {}, clicks));
        step();
        h.pointer_release({20, 20});
        step();
    }
    step();
    return doubled;
}

// ImGui times a double click by its frames; where the window system counts the presses, its
// count decides, so a quick double click still counts on frames slower than the double-click
// time, and two presses it counts apart never do.
TEST(Interact, TheWindowSystemsClickCountDecidesADoubleClick) {
    const struct {
        double frame_seconds;
        std::uint8_t first, second;
        bool doubled;
    } cases[] = {
        {0.016, 0, 0, true},   // no count given: ImGui's own timing
        {0.4, 0, 0, false},    // ... which slow frames defeat
        {0.4, 1, 2, true},     // the window system's count over slow frames
        {0.016, 1, 1, false},  // presses it counted apart, on quick frames
        {0.016, 1, 2, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(double_clicked_over(c.frame_seconds, c.first, c.second), c.doubled)
            << c.frame_seconds << " s frames, counts " << int(c.first) << " and " << int(c.second);
    }
}

}  // namespace
}  // namespace tavrik
