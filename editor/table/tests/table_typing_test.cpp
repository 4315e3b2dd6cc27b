#include "editor/table/table_typing.h"

#include <gtest/gtest.h>

#include "editor/table/table_tidy.h"
#include "editor/table/tests/table_fixture.h"

namespace tavrik {
namespace {

using test::TableFixture;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t s = 0;
    for (std::size_t nl; (nl = text.find('\n', s)) != std::string::npos; s = nl + 1)
        out.push_back(text.substr(s, nl - s));
    out.push_back(text.substr(s));
    return out;
}

// A tidy table the last table write left, so typing takes the one-row path.
TableFixture written(std::string_view marked) {
    TableFixture f(marked);
    f.last = LastTableEdit{LineIdx(0), f.doc.change_counter()};
    return f;
}

TEST(TypeInTable, WithinTheColumnOnlyTheRowChanges) {
    auto f = written("| name | n   |\n| ---- | --- |\n| ab^   | 1   |\n| cd   | 2   |");
    const auto before = lines_of(f.text());
    auto ctx = f.ctx();
    ASSERT_TRUE(type_in_table(ctx, "x"));
    EXPECT_EQ(f.shown(), "| name | n   |\n| ---- | --- |\n| abx^  | 1   |\n| cd   | 2   |");
    const auto after = lines_of(f.text());
    for (std::size_t i : {0, 1, 3}) EXPECT_EQ(after[i], before[i]);
    EXPECT_FALSE(f.pending);
    EXPECT_EQ(f.last, (LastTableEdit{LineIdx(0), f.doc.change_counter()}));
    EXPECT_EQ(f.doc.undo_stack().back().kind, StepKind::insert);
    // Only the typed character was recorded.
    EXPECT_EQ(f.doc.undo_stack().back().txns[0].changes[0].text, "x");
}

TEST(TypeInTable, OutgrowingTheColumnMarksPendingAndTidyJoinsTheStep) {
    auto f = written("| a   | b   |\n| --- | --- |\n| x^   | y   |\n| z   | w   |");
    const std::string original = f.text();
    auto ctx = f.ctx();
    ASSERT_TRUE(type_in_table(ctx, "long"));
    EXPECT_EQ(f.shown(), "| a   | b   |\n| --- | --- |\n| xlong^ | y   |\n| z   | w   |");
    EXPECT_EQ(f.pending, LineIdx(0));
    const std::size_t steps = f.doc.undo_stack().size();

    tidy_pending_table(ctx);
    EXPECT_EQ(f.shown(), "| a     | b   |\n| ----- | --- |\n| xlong^ | y   |\n| z     | w   |");
    EXPECT_FALSE(f.pending);
    EXPECT_EQ(f.doc.undo_stack().size(), steps);
    // One undo removes the word and the widening together, caret back where typing began.
    ASSERT_TRUE(f.doc.undo());
    EXPECT_EQ(f.text(), original);
    EXPECT_EQ(f.shown(), "| a   | b   |\n| --- | --- |\n| x^   | y   |\n| z   | w   |");
}

TEST(TypeInTable, NarrowingTheWidestCellMarksPending) {
    auto f = written("| a     |\n| ----- |\n| «wide»  |\n| z     |");
    // "wide" is not the widest (5 columns): still aligned, nothing pending.
    auto ctx = f.ctx();
    ASSERT_TRUE(type_in_table(ctx, ""));
    EXPECT_FALSE(f.pending);
    EXPECT_EQ(f.doc.undo_stack().back().kind, StepKind::delete_);

    auto g = written("| a     |\n| ----- |\n| «wider» |\n| z     |");
    auto gctx = g.ctx();
    ASSERT_TRUE(type_in_table(gctx, "w"));
    EXPECT_EQ(g.pending, LineIdx(0));
    EXPECT_EQ(g.doc.undo_stack().back().kind, StepKind::other);
}

TEST(TypeInTable, PastedLineBreaksAndPipesStayInTheCell) {
    auto f = written("| a   |\n| --- |\n| ^   |");
    auto ctx = f.ctx();
    ASSERT_TRUE(type_in_table(ctx, "p\nq|r\ts"));
    EXPECT_EQ(lines_of(f.text())[2], "| p q\\|r s |");
    EXPECT_EQ(cell_text_from_input("a\\|b\r\n"), "a\\\\|b  ");
}

TEST(TypeInTable, SelectionOverSeveralCellsClearsThemAndKeepsTheGrid) {
    TableFixture f("| a   | b   |\n| --- | --- |\n| on«e | two |\n| thr»ee | four |");
    auto ctx = f.ctx();
    ASSERT_TRUE(type_in_table(ctx, "x"));
    EXPECT_EQ(f.shown(), "| a   | b    |\n| --- | ---- |\n| onx^ |      |\n| ee  | four |");
    EXPECT_EQ(f.doc.undo_stack().back().kind, StepKind::other);
    ASSERT_TRUE(f.doc.undo());
    EXPECT_EQ(f.shown(), "| a   | b   |\n| --- | --- |\n| on«e | two |\n| thr»ee | four |");
}

TEST(TypeInTable, TypingInThePaddingPadsTheText) {
    TableFixture f("| a      |\n| ------ |\n| ab   ^ |");
    auto ctx = f.ctx();
    ASSERT_TRUE(type_in_table(ctx, "c"));
    EXPECT_EQ(f.shown(), "| a      |\n| ------ |\n| ab   c^ |");
}

TEST(TypeInTable, RefusedOutsideCellsAndOnStaleParse) {
    {
        TableFixture f("te^xt\n\n| a |\n| - |");
        auto ctx = f.ctx();
        EXPECT_FALSE(type_in_table(ctx, "x"));
    }
    {
        TableFixture f("| a^ |\n| - |");
        f.parse_current = false;
        auto ctx = f.ctx();
        EXPECT_FALSE(type_in_table(ctx, "x"));
        EXPECT_EQ(f.text(), "| a |\n| - |");
    }
    {
        // The two ends in different tables.
        TableFixture f("| a« |\n| - |\n\n| b» |\n| - |");
        auto ctx = f.ctx();
        EXPECT_FALSE(type_in_table(ctx, "x"));
    }
}

TEST(SpliceAndClear, CellTexts) {
    EXPECT_EQ(splice_cell_text("héllo", 1, 3, "E"), "hElo");
    EXPECT_EQ(splice_cell_text("ab", 4, 4, "x"), "ab  x");
    EXPECT_EQ(splice_cell_text("abc", 2, 0, ""), "c");

    Table t{{{"h1", "h2"}, {"abc", "def"}, {"ghi", "jkl"}}, {Alignment::None, Alignment::None}, ""};
    clear_cell_range(t, {LineIdx(0), 1, 1, 0}, 1, {LineIdx(0), 2, 0, 0}, 2);
    EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"h1", "h2"}, {"abc", "d"}, {"i", "jkl"}}));
    clear_cell_range(t, {LineIdx(0), 2, 0, 0}, 0, {LineIdx(0), 1, 0, 0}, 0);  // b above a: nothing
    EXPECT_EQ(t.rows[1][0], "abc");
}

TEST(LeaveTableBelow, AddsABlankLineOnlyAtTheNoteEnd) {
    {
        TableFixture f("| a |\n|-|\n| 1^ |");
        auto ctx = f.ctx();
        auto located = table_at_line(ctx, LineIdx(0));
        leave_table_below(ctx, located->first_line, located->end_line, located->table);
        EXPECT_EQ(f.shown(), "| a   |\n| --- |\n| 1   |\n\n^");
    }
    {
        TableFixture f("| a |\n|-|\n| 1^ |\n\ntext");
        auto ctx = f.ctx();
        auto located = table_at_line(ctx, LineIdx(0));
        leave_table_below(ctx, located->first_line, located->end_line, located->table);
        EXPECT_EQ(f.shown(), "| a   |\n| --- |\n| 1   |\n^\ntext");
    }
}

TEST(CellCaret, AtX) {
    const std::string line = "| abc | de |    |";
    const std::vector<float> xs{0, 40, 80, 120};
    EXPECT_EQ(cell_caret_at_x(line, 4, xs, 10), 4u);    // inside "abc"
    EXPECT_EQ(cell_caret_at_x(line, 0, xs, 10), 2u);    // clamped to the text's start
    EXPECT_EQ(cell_caret_at_x(line, 0, xs, 50), 8u);    // the second cell's start
    EXPECT_EQ(cell_caret_at_x(line, 30, xs, 90), 16u);  // empty cell: its span's end
    EXPECT_EQ(cell_caret_at_x(line, 3, xs, 500), 16u);  // past the last position: last column
    EXPECT_EQ(cell_caret_at_x(line, 3, {0}, 5), 0u);
}

TEST(HiddenTags, StepOverColourSpans) {
    const std::string cell = "a<span style=\"color:red\">b</span>c";
    auto ranges = hidden_tag_ranges(cell);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], (CharRange{1, 25}));
    EXPECT_EQ(ranges[1], (CharRange{26, 33}));
    // From after "a" straight past the opening tag and "b".
    EXPECT_EQ(step_over_hidden(cell, ranges, 1, true), 26u);
    EXPECT_EQ(step_over_hidden(cell, ranges, 0, true), 1u);
    EXPECT_EQ(step_over_hidden(cell, ranges, 34, false), 33u);
    EXPECT_EQ(step_over_hidden(cell, ranges, 33, false), 25u);
    EXPECT_EQ(step_over_hidden(cell, ranges, 0, false), 0u);
    EXPECT_EQ(step_over_hidden(cell, ranges, 34, true), 34u);
    // Without ranges: grapheme clusters (e + combining acute is one).
    EXPECT_EQ(step_over_hidden("e\u0301x", {}, 0, true), 2u);
    EXPECT_EQ(step_over_hidden("e\u0301x", {}, 2, false), 0u);
}

}  // namespace
}  // namespace tavrik
