#include "editor/queries/text_utils.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Appends lines first..end with their breaks as stored.
void lines_text(const Rope& rope, LineIdx first, LineIdx end, std::string& out) {
    for (LineIdx l = first; l < end; ++l) out += rope.line(l);
}

TEST(TextUtils, HiddenTagRangesInDocumentChars) {
    const std::string line = "a<u>\u00e9</u>";
    const std::vector<StyleTagPair> pairs{{{1, 4}, {6, 10}}};
    auto ranges = document_hidden_tag_ranges(line, CharIdx(100), pairs);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], (CharSpan{CharIdx(101), CharIdx(104)}));
    EXPECT_EQ(ranges[1], (CharSpan{CharIdx(105), CharIdx(109)}));
}

TEST(TextUtils, EmptyStylePairs) {
    const std::string line = "<u></u> <u>x</u><u></u>";
    const std::vector<StyleTagPair> pairs{{{0, 3}, {3, 7}}, {{8, 11}, {12, 16}}, {{16, 19}, {19, 23}}};
    std::span<const StyleTagPair> rest(pairs);
    EXPECT_FALSE(empty_style_pair_at(rest, line, CharIdx(10), CharIdx(12)));
    rest = pairs;
    auto first = empty_style_pair_at(rest, line, CharIdx(10), CharIdx(13));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->open.start, 0u);
    EXPECT_EQ(first->close.end, 7u);  // collected as chars 10..17
    // The search goes on after the pair found.
    auto second = empty_style_pair_at(rest, line, CharIdx(10), CharIdx(29));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->open.start, 16u);
    EXPECT_TRUE(rest.empty());
}

TEST(TextUtils, CodeParsedLines) {
    Rope rope("0123456789\n\nab\r\n");
    auto lines = code_parsed_lines(rope, LineIdx(0), LineIdx(3));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].runs, (std::vector<StyleRun>{{0, 10, CODE}}));
    EXPECT_EQ(lines[1].runs, (std::vector<StyleRun>{{0, 0, CODE}}));
    EXPECT_EQ(lines[2].runs, (std::vector<StyleRun>{{0, 2, CODE}}));
    EXPECT_EQ(lines[0].kind, LineKind::Code);
    EXPECT_EQ(lines[0].role, LineRole::of(RoleCode::FenceBody));
    EXPECT_EQ(lines[0].quote.fold, 2);
    EXPECT_EQ(lines[0].quote.callouts[0], NO_CALLOUT);
    EXPECT_TRUE(code_parsed_lines(rope, LineIdx(1), LineIdx(1)).empty());
}

TEST(TextUtils, RowCellTextsAndLinesText) {
    const std::string row = "| a  |  b c |   |";
    EXPECT_EQ(row_cell_texts(row, split_table_row(row)), (std::vector<std::string>{"a", "b c", ""}));
    std::string out = ">";
    lines_text(Rope("x\r\ny\nz"), LineIdx(0), LineIdx(2), out);
    EXPECT_EQ(out, ">x\r\ny\n");
}

}  // namespace
}  // namespace tavrik
