#include "core/document/alignment.h"

#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/tests/edit_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;

auto align = [](Alignment a) { return [a](Document& d) { d.set_alignment(a); }; };

TEST(Alignment, WrapsSwitchesAndRemoves) {
    run_edit_cases({
        {"wraps whole note", "«a\nb»", align(Alignment::Center), "::: center\n«a\nb\n:::»"},
        {"wraps before a line", "«a\nb»\nc", align(Alignment::Center),
         "::: center\n«a\nb»\n:::\nc"},
        {"removes", "::: center\na|\nb\n:::", align(Alignment::Center), "a|\nb\n"},
        {"header line counts", "::: center|\na\n:::", align(Alignment::Center), "|a\n"},
        {"switches", "::: center\na|\nb\n:::", align(Alignment::Right), "::: right\na|\nb\n:::"},
        {"centre spelling", "::: CENTRE\na|\n:::", align(Alignment::Center), "a|\n"},
        {"braced word", "::: {.Center}\na|\n:::", align(Alignment::Left), "::: left\na|\n:::"},
        {"closing line is outside", "::: center\na\n:::|", align(Alignment::Center),
         "::: center\na\n::: center\n:::\n:::|"},
        {"judged by first line", "«a\n::: right\nb»\n:::", align(Alignment::Left),
         "::: left\n«a\n::: right\nb»\n:::\n:::"},
        {"crlf note", "«a\r\nb»\r\nc", align(Alignment::Center),
         "::: center\r\n«a\r\nb»\r\n:::\r\nc"},
    });
}

TEST(Alignment, NestedColumnBlockKeepsItsClosingLine) {
    const std::string note = "::: center\n::: columns\n::: column\na\n:::\n:::\nb\n:::";
    Document doc(note);
    for (std::size_t line : {1, 3, 6}) {
        auto block = alignment_block_at(doc, LineIdx(line));
        ASSERT_TRUE(block) << line;
        EXPECT_EQ(block->open_line.value, 0u);
        EXPECT_EQ(block->close_line.value, 7u);
        EXPECT_EQ(block->alignment, Alignment::Center);
    }
    EXPECT_FALSE(alignment_block_at(doc, LineIdx(7)));

    doc.set_selection(Selection::caret(doc.line_start(LineIdx(3))));
    doc.set_alignment(Alignment::Center);
    EXPECT_EQ(doc.rope().to_string(), "::: columns\n::: column\na\n:::\n:::\nb\n");
    doc.undo();
    EXPECT_EQ(doc.rope().to_string(), note);
}

TEST(Alignment, BlockLookup) {
    Document doc("x\n::: right\na\n:::\ny\n::: left\nopen");
    EXPECT_FALSE(alignment_block_at(doc, LineIdx(0)));
    EXPECT_EQ(alignment_block_at(doc, LineIdx(2))->alignment, Alignment::Right);
    EXPECT_FALSE(alignment_block_at(doc, LineIdx(4)));
    EXPECT_FALSE(alignment_block_at(doc, LineIdx(6)));  // never closed
}

}  // namespace
}  // namespace tavrik
