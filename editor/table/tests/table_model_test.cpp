#include "editor/table/table_model.h"

#include <gtest/gtest.h>

#include "editor/table/tests/table_fixture.h"

namespace tavrik {
namespace {

using test::TableFixture;

std::optional<Table> read(std::vector<std::string_view> lines) { return read_table(lines); }

TEST(ReadTable, AlignmentsWideningAndIndent) {
    auto t = read({"| a | b |", "| :-- | --: |", "| 1 |"});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows, (std::vector<std::vector<std::string>>{{"a", "b"}, {"1", ""}}));
    EXPECT_EQ(t->alignments, (std::vector<Alignment>{Alignment::Left, Alignment::Right}));

    auto odd = read({"|a|b|c|", "|:|-:-||", "|x|"});
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->alignments, (std::vector<Alignment>{Alignment::Left, Alignment::None, Alignment::None}));

    auto wide = read({"|a|", "|-|", "|1|2|3|"});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->column_count(), 3u);
    EXPECT_EQ(wide->rows[0], (std::vector<std::string>{"a", "", ""}));
    EXPECT_EQ(wide->alignments[2], Alignment::None);

    auto indented = read({"  | a |", "  | - |"});
    ASSERT_TRUE(indented);
    EXPECT_EQ(indented->to_markdown(), "  | a   |\n  | --- |");

    EXPECT_FALSE(read({"| a |"}));
    EXPECT_FALSE(read({"| a |", "| b |"}));
}

TEST(TableCells, CaretToCellAndBack) {
    TableFixture f("intro\n| ab  | c |\n| --- | - |\n| x   |   |\n");
    auto ctx = f.ctx();
    const CharIdx header = f.doc.line_start(LineIdx(1));
    struct Case {
        std::size_t line, column_chars;
        std::optional<TableCellPos> want;
    };
    const LineIdx t(1);
    const Case cases[] = {
        {1, 0, TableCellPos{t, 0, 0, 0}},   // before the leading pipe
        {1, 2, TableCellPos{t, 0, 0, 0}},   // on the text's start
        {1, 4, TableCellPos{t, 0, 0, 2}},   // after "ab"
        {1, 5, TableCellPos{t, 0, 0, 3}},   // in the padding
        {1, 11, TableCellPos{t, 0, 1, 2}},  // after the last pipe: the last cell
        {2, 3, std::nullopt},               // the delimiter line
        {3, 2, TableCellPos{t, 1, 0, 0}},
        {0, 2, std::nullopt},               // outside the table
    };
    for (const Case& c : cases) {
        CharIdx at = f.doc.line_start(LineIdx(c.line)) + c.column_chars;
        EXPECT_EQ(table_cell_at(ctx, at), c.want) << c.line << ":" << c.column_chars;
    }
    // The padding offset maps back to the same place while it lies inside the cell.
    EXPECT_EQ(table_cell_char(f.doc.rope(), t, 0, 0, 3), header + 5);
    EXPECT_EQ(table_cell_char(f.doc.rope(), t, 0, 0, 2), header + 4);
    // An empty cell "|   |": one character after the opening pipe.
    EXPECT_EQ(table_cell_char(f.doc.rope(), t, 1, 1, 0), f.doc.line_start(LineIdx(3)) + 8);
    // A column the line lacks: the line's end.
    EXPECT_EQ(table_cell_char(f.doc.rope(), t, 1, 5, 0), f.doc.line_content_end(LineIdx(3)));
}

TEST(TableCells, StaleParseFindsNothing) {
    TableFixture f("| a |\n| - |\n| b |");
    f.parse_current = false;
    auto ctx = f.ctx();
    EXPECT_FALSE(table_range_at_line(ctx, LineIdx(0)));
    EXPECT_FALSE(table_cell_at(ctx, CharIdx(2)));
}

TEST(TableCells, CaretInfo) {
    TableFixture f("| a | b |\n|---|--:|\n| 1 | ^2 |");
    auto info = table_caret_info(f.ctx());
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (TableCaretInfo{LineIdx(0), 1, 1, 2, 2, Alignment::Right, 0}));
    f.doc.add_selection(Selection::caret(CharIdx(0)));
    EXPECT_FALSE(table_caret_info(f.ctx()));
}

TEST(CharToByteOffset, CountsCharacters) {
    EXPECT_EQ(char_to_byte_offset("aé b", 2), 3u);
    EXPECT_EQ(char_to_byte_offset("ab", 5), 2u);
    EXPECT_EQ(char_to_byte_offset("", 0), 0u);
}

TEST(WriteTable, GrownTableMovesLaterRanges) {
    TableFixture f("| a |\n| - |\n| 1 |\n\ntext\n\n| b |\n| - |\n");
    ASSERT_EQ(f.ranges.size(), 2u);
    auto ctx = f.ctx();
    auto located = table_at_line(ctx, LineIdx(0));
    ASSERT_TRUE(located);
    located->table.insert_row(2);
    write_table(ctx, located->first_line, located->end_line, located->table, 2, 0, 0, StepKind::other);
    EXPECT_EQ(f.text(), "| a   |\n| --- |\n| 1   |\n|     |\n\ntext\n\n| b |\n| - |\n");
    EXPECT_EQ(f.ranges, (std::vector<TableRange>{{LineIdx(0), LineIdx(4)}, {LineIdx(7), LineIdx(9)}}));
    EXPECT_EQ(f.last, (LastTableEdit{LineIdx(0), f.doc.change_counter()}));
    EXPECT_TRUE(f.reveal);
    EXPECT_EQ(f.doc.selections()[0].head, f.doc.line_start(LineIdx(3)) + 2);
    // The write-back kept the list in step with a fresh parse.
    auto kept = f.ranges;
    f.reparse();
    EXPECT_EQ(kept, f.ranges);
}

}  // namespace
}  // namespace tavrik
