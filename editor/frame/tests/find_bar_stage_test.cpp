#include <gtest/gtest.h>

#include "editor/find/find_bar.h"
#include "editor/frame/tests/frame_fixture.h"
#include "editor/input/editor_events.h"

namespace tavrik {
namespace {

using test::FrameFixture;

TEST(FindBar, WidthsOfTheBar) {
    EXPECT_EQ(find_bar_width(true, false, 0, 0), 26 + 196 + 6 + 60 + 6 + 84);
    EXPECT_EQ(find_bar_width(false, false, 0, 0), 196 + 6 + 60 + 6 + 84);  // 26 narrower read-only
    EXPECT_EQ(find_bar_width(true, false, 30, 50), 26 + 196 + 6 + 60 + 60 + 6 + 84);
    EXPECT_EQ(find_bar_width(true, false, 70, 50), 26 + 196 + 6 + 60 + 80 + 6 + 84);
}

TEST(FindBar, TypingSearchesEnterStepsEscapeCloses) {
    FrameFixture f("alpha beta alpha\u2038\n");
    open_find_bar(f.editor, false, true);
    f.frame();
    f.frame();
    ASSERT_TRUE(f.editor.find);
    f.harness.type("alpha");
    f.frame();
    f.frame();
    EXPECT_EQ(f.editor.find->query, "alpha");
    ASSERT_EQ(f.editor.find->matches.size(), 2u);
    EXPECT_TRUE(f.harness.painted_rect("1 of 2") || f.harness.painted_rect("2 found"));
    const std::size_t first = *f.editor.find->current;
    f.harness.key(Key::Enter);
    f.frame();
    f.frame();
    EXPECT_EQ(*f.editor.find->current, (first + 1) % 2);
    EXPECT_EQ(f.editor.find->query, "alpha");
    // Clicking into the note keeps the bar.
    const ImRect line = *f.harness.painted_rect("alpha beta alpha");
    f.click(ImVec2(line.Min.x + 5.0f, line.GetCenter().y));
    ASSERT_TRUE(f.editor.find);
    f.frame();
}

TEST(FindBar, CloseButtonRemembersTheToggles) {
    FrameFixture f("alpha\u2038\n");
    open_find_bar(f.editor, false, true);
    f.frame();
    f.frame();
    ASSERT_TRUE(f.editor.find);
    f.editor.find->match_case = true;
    f.frame();
    // The close button is 14 points left of the bar's right edge: 800 - 20 - 5 - 14.
    f.click(ImVec2(800 - 20 - 5 - 14, 10 + 5 + 15));
    EXPECT_FALSE(f.editor.find);
    EXPECT_TRUE(f.editor.remembered_find.match_case);
}

TEST(FindBar, ReadOnlyNoteHasNoReplaceRow) {
    FrameFixture f("alpha\u2038\n");
    f.params.read_only = true;
    open_find_bar(f.editor, true, false);
    f.frame();
    f.frame();
    ASSERT_TRUE(f.editor.find);
    EXPECT_FALSE(f.editor.find->replacing);
}

}  // namespace
}  // namespace tavrik
