#include <gtest/gtest.h>

#include "editor/access/access_runs.h"
#include "editor/frame/editor_frame.h"
#include "editor/frame/tests/frame_fixture.h"

namespace tavrik {
namespace {

using test::FrameFixture;

TEST(AccessibilityStage, RunsAndASelectionRequest) {
    FrameFixture f("Some **bold** text\u2038\nSecond\n");
    const Id text = editor_ids(7).text;
    const Id run0 = access_run_id(text, 0, 0, 0);
    const AccessNode* node = f.harness.gui().access_tree().find(run0);
    ASSERT_TRUE(node);
    EXPECT_EQ(*node->value, "Some bold text\n");
    ASSERT_TRUE(f.harness.gui().access_tree().find(text)->text_selection);

    // A screen reader selects "bold" (shown characters 5 to 9): places map back through the
    // hidden markers; the end lands after the closing ones.
    f.harness.gui().access_tree().queue_request(
        {text, AccessActionSetSelection, AccessTextSelection{{run0, 5}, {run0, 9}}});
    f.frame();
    EXPECT_EQ(f.marks(), "Some **\u00abbold**\u00bb text\nSecond\n");
    // A request naming another node is ignored.
    f.harness.gui().access_tree().queue_request(
        {text, AccessActionSetSelection, AccessTextSelection{{run0 + 1, 0}, {run0, 1}}});
    f.frame();
    EXPECT_EQ(f.marks(), "Some **\u00abbold**\u00bb text\nSecond\n");
}

// The note's value is its text in every frame: handed on while the text is unchanged, read
// anew after an edit, and a new note's own.
TEST(AccessibilityStage, TheNotesValueFollowsItsText) {
    FrameFixture f("One line\nTwo\n");
    const ImRect first = *f.harness.painted_rect("One line");
    f.click(ImVec2(first.Max.x + 40.0f, first.GetCenter().y));
    const Id text = editor_ids(7).text;
    auto value = [&] {
        const AccessNode* node = f.harness.gui().access_tree().find(text);
        return node && node->value ? *node->value : std::string("(none)");
    };
    for (int i = 0; i < 3; ++i) {
        f.frame();
        EXPECT_EQ(value(), "One line\nTwo\n") << i;
    }
    f.harness.type("!");
    f.frame();
    ASSERT_EQ(f.text(), "One line!\nTwo\n");
    // The value is taken before the frame's keys are applied: the next frame shows the edit.
    for (int i = 0; i < 2; ++i) {
        f.frame();
        EXPECT_EQ(value(), "One line!\nTwo\n") << i;
    }
    f.editor.doc = Document("Another note\n");
    f.frame();
    EXPECT_EQ(value(), "Another note\n");
    f.frame();
    EXPECT_EQ(value(), "Another note\n");
}

TEST(AccessibilityStage, NoTreeNoWork) {
    HarnessOptions quiet;
    quiet.accessibility = false;
    FrameFixture f("Text\n", quiet);
    EXPECT_EQ(f.harness.gui().access_tree().size(), 0u);
}

}  // namespace
}  // namespace tavrik
