#include <gtest/gtest.h>

#include "editor/frame/tests/frame_fixture.h"

namespace tavrik {
namespace {

using test::FrameFixture;

// Moves the pointer along the first line until resting there shows the footnote's card.
std::optional<ImVec2> rest_until_card(FrameFixture& f, const ImRect& line) {
    for (float x = line.Min.x + 2.0f; x < line.Max.x + 40.0f; x += 4.0f) {
        const ImVec2 at(x, line.GetCenter().y);
        f.harness.pointer_move(at);
        f.frame();
        f.harness.advance(0.7);
        f.frame();
        if (f.harness.painted_rect("First.")) return at;
    }
    return std::nullopt;
}

TEST(LinkPeekStage, FootnoteCardAfterAPauseAndItsClick) {
    FrameFixture f("Text here[^n1] and more.\n\n[^n1]: First.\n");
    f.harness.set_time(100.0);
    f.frame();
    const auto line = f.harness.painted_rect("Text heren1 and more.");
    ASSERT_TRUE(line);
    auto at = rest_until_card(f, *line);
    ASSERT_TRUE(at);
    const ImRect card = *f.harness.painted_rect("First.");
    EXPECT_GT(card.Min.y, at->y + 20.0f);  // below the pointer

    // Onto the card and click: the caret goes to the definition's text.
    const ImVec2 on_card(card.GetCenter().x, card.GetCenter().y);
    f.click(on_card);
    EXPECT_EQ(f.marks(), "Text here[^n1] and more.\n\n[^n1]: \u2038First.\n");
    f.frame();
    EXPECT_FALSE(f.harness.painted_rect("Footnote n1"));  // the click closed the card
}

TEST(LinkPeekStage, ReadOnlyNotesShowNoPeek) {
    FrameFixture f("Text here[^n1] and more.\n\n[^n1]: First.\n");
    f.params.read_only = true;
    f.harness.set_time(100.0);
    f.frame();
    const auto line = f.harness.painted_rect("Text heren1 and more.");
    ASSERT_TRUE(line);
    EXPECT_FALSE(rest_until_card(f, *line));
}

}  // namespace
}  // namespace tavrik
