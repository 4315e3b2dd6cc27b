// A line's shared text: a long line is kept until its rope changes, and is never another
// rope's or another line's.

#include <gtest/gtest.h>

#include <string>

#include "core/document/edit_text.h"
#include "core/text/rope.h"

namespace tavrik {
namespace {

TEST(SharedLineText, ALongLineIsKeptUntilItsRopeChanges) {
    std::string line;
    while (line.size() < 2 * kSharedLineBytes) line += "wörds and more words ";
    const std::string note = "first\r\n" + line + "\nshort last";
    const Rope rope(note);

    // Short lines are plain copies without their break.
    EXPECT_EQ(*shared_line_text(rope, LineIdx(0)), "first");
    EXPECT_EQ(*shared_line_text(rope, LineIdx(2)), "short last");

    const auto kept = shared_line_text(rope, LineIdx(1));
    EXPECT_EQ(*kept, line);
    EXPECT_EQ(shared_line_text(rope, LineIdx(1)), kept);
    const Rope copy = rope;  // the same tree
    EXPECT_EQ(shared_line_text(copy, LineIdx(1)), kept);

    // An edit makes a new tree: its line is read anew, and the old rope still gets its own.
    Rope edited = rope;
    edited.insert(CharIdx(7 + 3), "X");
    std::string expected = line;
    expected.insert(4, "X");  // after "wör"
    EXPECT_EQ(*shared_line_text(edited, LineIdx(1)), expected);
    EXPECT_EQ(*shared_line_text(rope, LineIdx(1)), line);
    EXPECT_EQ(*kept, line);  // a text handed out stays as it was

    // The same long text on another line of another rope is that line's.
    const Rope moved("a\nb\n" + line);
    EXPECT_EQ(*shared_line_text(moved, LineIdx(2)), line);
    EXPECT_EQ(*shared_line_text(moved, LineIdx(0)), "a");
}

// A tree token matches the rope's copies while the tree lives, and nothing else.
TEST(SharedLineText, ATreeTokenKnowsItsTreeOnly) {
    Rope::TreeToken token;
    {
        const Rope rope("some text\nand more");
        token = rope.tree_token();
        const Rope copy = rope;
        EXPECT_TRUE(copy.has_tree(token));
        EXPECT_FALSE(Rope("some text\nand more").has_tree(token));
        Rope edited = rope;
        edited.insert(CharIdx(0), "x");
        EXPECT_FALSE(edited.has_tree(token));
        EXPECT_TRUE(rope.has_tree(token));
    }
    EXPECT_TRUE(token.expired());  // the token holds nothing alive
    EXPECT_FALSE(Rope().has_tree(token));
    EXPECT_FALSE(Rope().has_tree(Rope().tree_token()));
}

}  // namespace
}  // namespace tavrik
