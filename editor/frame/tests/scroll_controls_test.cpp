#include <gtest/gtest.h>

#include "editor/frame/tests/frame_fixture.h"
#include "editor/view/scroll_anchor.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

using test::FrameFixture;

std::string long_note(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "Line " + std::to_string(i) + "\n";
    return text;
}

void drag(FrameFixture& f, ImVec2 from, ImVec2 to) {
    f.harness.pointer_move(from);
    f.frame();
    f.harness.pointer_press(from);
    f.frame();
    for (int i = 1; i <= 4; ++i) {
        f.harness.pointer_move(ImVec2(from.x + (to.x - from.x) * i / 4.0f, from.y + (to.y - from.y) * i / 4.0f));
        f.frame();
    }
    f.harness.pointer_release(to);
    f.frame();
}

TEST(ScrollControls, DraggingTheThumbToTheBottomReachesTheLimit) {
    FrameFixture f(long_note(400));
    drag(f, ImVec2(795, 10), ImVec2(795, 900));
    // At the limit: the note's end in the middle of the 600-point view.
    EXPECT_GT(f.editor.scroll_line.value, 300u);
    EXPECT_EQ(f.editor.last_scroll, f.harness.time());
    f.frame();
    const auto last = f.harness.painted_rect("Line 399");
    ASSERT_TRUE(last);
    EXPECT_LT(last->Max.y, 300.0f);
    EXPECT_GT(last->Max.y, 240.0f);
    EXPECT_FALSE(f.harness.painted_rect("Line 330"));
    const LineIdx line = f.editor.scroll_line;
    const float offset = f.editor.scroll_offset;
    f.harness.pointer_move(ImVec2(300, 300));
    f.harness.push(InputEvent::scroll({0, -100000}));  // the wheel cannot go further
    f.frame();
    EXPECT_EQ(f.editor.scroll_line, line);
    EXPECT_FLOAT_EQ(f.editor.scroll_offset, offset);
    EXPECT_FALSE(f.editor.scrollbar_drag.active);
    // Back to the top.
    drag(f, ImVec2(795, 595), ImVec2(795, -300));
    EXPECT_EQ(f.editor.scroll_line, LineIdx(0));
    EXPECT_EQ(f.editor.scroll_offset, 0.0f);
}

TEST(ScrollControls, MinimapFadesInOnScrollAndOutAfterTheLinger) {
    FrameFixture f(long_note(400));
    f.params.minimap = true;
    f.harness.set_time(10.0);
    f.frame();
    f.harness.pointer_move(ImVec2(300, 300));
    f.harness.push(InputEvent::scroll({0, -120}));
    f.frame();
    EXPECT_GT(f.editor.scroll_line.value + static_cast<std::size_t>(f.editor.scroll_offset), 0u);
    f.harness.advance(0.5);
    f.frame();
    const float* opacity = f.harness.gui().memory().get<float>(id_with(7, "minimap-shown"));
    ASSERT_TRUE(opacity);
    EXPECT_GT(*opacity, 0.99f);
    // The repaint asked for the fade's start.
    ASSERT_TRUE(f.harness.last_output().repaint_after);
    EXPECT_NEAR(*f.harness.last_output().repaint_after, 0.71, 0.02);
    f.harness.advance(1.0);
    f.frame();
    f.harness.advance(0.3);
    f.frame();
    EXPECT_EQ(*f.harness.gui().memory().get<float>(id_with(7, "minimap-shown")), 0.0f);
}

TEST(ScrollControls, ClickInTheMinimapMovesTheView) {
    FrameFixture f(long_note(400));
    f.params.minimap = true;
    f.harness.pointer_move(ImVec2(740, 300));
    f.harness.push(InputEvent::scroll({0, -1}));  // a scroll shows it, the pointer keeps it
    f.frame();
    f.harness.advance(0.3);
    f.frame();
    f.frame();
    f.harness.pointer_press(ImVec2(740, 300));
    f.frame();
    f.harness.pointer_release(ImVec2(740, 300));
    f.frame();
    // 400 lines are 1200 minimap points in a 600-point track: the middle of the track is near
    // the middle of the note.
    EXPECT_GT(f.editor.scroll_line.value, 120u);
    EXPECT_LT(f.editor.scroll_line.value, 280u);
}

}  // namespace
}  // namespace tavrik
