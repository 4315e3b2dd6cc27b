#include "editor/table/table_commands.h"

#include <gtest/gtest.h>

#include "editor/table/tests/table_fixture.h"

namespace tavrik {
namespace {

using test::TableFixture;
using Rows = std::vector<std::vector<std::string>>;
using C = TableCommand;

// Deliberately untidy, so undo has to bring back the old formatting.
constexpr const char* kNote = "before\n| h1 | h2 | h3 |\n|--|:-:|--:|\n| a | 10 | x |\n| b | 9 | y |\n\nafter";

struct Snapshot {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> selections;
    std::size_t primary;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snap(const Document& d) {
    Snapshot s{d.rope().to_string(), {}, d.primary()};
    for (const auto& sel : d.selections()) s.selections.emplace_back(sel.anchor.value, sel.head.value);
    return s;
}

// Runs a command; checks it is one undo step that undo reverts exactly and redo repeats.
void run_undoable(TableFixture& f, const TableCellPos& cell, C command, std::uint8_t arg = 0) {
    const Snapshot before = snap(f.doc);
    const std::size_t steps = f.doc.undo_stack().size();
    auto ctx = f.ctx();
    apply_table_command(ctx, cell, command, arg);
    const Snapshot after = snap(f.doc);
    if (after.text == before.text) {
        EXPECT_EQ(f.doc.undo_stack().size(), steps);
        return;
    }
    ASSERT_EQ(f.doc.undo_stack().size(), steps + 1);
    EXPECT_EQ(f.doc.undo_stack().back().kind, StepKind::other);
    ASSERT_TRUE(f.doc.undo());
    EXPECT_EQ(snap(f.doc), before);
    ASSERT_TRUE(f.doc.redo());
    EXPECT_EQ(snap(f.doc), after);
}

TableCellPos at(std::size_t row, std::size_t column) { return {LineIdx(1), row, column, 0}; }

TEST(TableCommands, RowsColumnsAndCaret) {
    struct Case {
        C command;
        std::uint8_t arg;
        std::size_t row, column;
        Rows rows;
        std::size_t caret_row, caret_column;
    };
    const Rows base{{"h1", "h2", "h3"}, {"a", "10", "x"}, {"b", "9", "y"}};
    const Case cases[] = {
        {C::InsertRowAbove, 0, 0, 0, {{"h1", "h2", "h3"}, {"", "", ""}, {"a", "10", "x"}, {"b", "9", "y"}}, 1, 0},
        {C::InsertRowAbove, 0, 2, 1, {{"h1", "h2", "h3"}, {"a", "10", "x"}, {"", "", ""}, {"b", "9", "y"}}, 2, 1},
        {C::InsertRowBelow, 0, 0, 2, {{"h1", "h2", "h3"}, {"", "", ""}, {"a", "10", "x"}, {"b", "9", "y"}}, 1, 2},
        {C::DuplicateRow, 0, 1, 0, {{"h1", "h2", "h3"}, {"a", "10", "x"}, {"a", "10", "x"}, {"b", "9", "y"}}, 2, 0},
        {C::DeleteRow, 0, 2, 1, {{"h1", "h2", "h3"}, {"a", "10", "x"}}, 1, 1},
        {C::MoveRowDown, 0, 1, 0, {{"h1", "h2", "h3"}, {"b", "9", "y"}, {"a", "10", "x"}}, 2, 0},
        {C::MoveRowUp, 0, 2, 0, {{"h1", "h2", "h3"}, {"b", "9", "y"}, {"a", "10", "x"}}, 1, 0},
        {C::InsertColumnLeft, 0, 1, 1, {{"h1", "", "h2", "h3"}, {"a", "", "10", "x"}, {"b", "", "9", "y"}}, 1, 1},
        {C::InsertColumnRight, 0, 1, 2, {{"h1", "h2", "h3", ""}, {"a", "10", "x", ""}, {"b", "9", "y", ""}}, 1, 3},
        {C::DeleteColumn, 0, 1, 2, {{"h1", "h2"}, {"a", "10"}, {"b", "9"}}, 1, 1},
        {C::MoveColumnLeft, 0, 0, 1, {{"h2", "h1", "h3"}, {"10", "a", "x"}, {"9", "b", "y"}}, 0, 0},
        {C::MoveColumnRight, 0, 0, 1, {{"h1", "h3", "h2"}, {"a", "x", "10"}, {"b", "y", "9"}}, 0, 2},
        {C::SortByColumn, 0, 1, 1, {{"h1", "h2", "h3"}, {"b", "9", "y"}, {"a", "10", "x"}}, 1, 1},
        {C::SortByColumn, 1, 1, 0, {{"h1", "h2", "h3"}, {"b", "9", "y"}, {"a", "10", "x"}}, 1, 0},
        // Beyond the table: the last row and column.
        {C::DuplicateRow, 0, 9, 9, {{"h1", "h2", "h3"}, {"a", "10", "x"}, {"b", "9", "y"}, {"b", "9", "y"}}, 3, 2},
        // Refused: nothing changes.
        {C::DuplicateRow, 0, 0, 0, base, 99, 0},
        {C::DeleteRow, 0, 0, 0, base, 99, 0},
        {C::MoveRowUp, 0, 1, 0, base, 99, 0},
        {C::MoveRowDown, 0, 2, 0, base, 99, 0},
        {C::MoveRowDown, 0, 0, 0, base, 99, 0},
        {C::MoveColumnLeft, 0, 1, 0, base, 99, 0},
        {C::MoveColumnRight, 0, 1, 2, base, 99, 0},
        {C::AlignColumn, 9, 1, 0, base, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << int(c.command) << " row " << c.row << " column " << c.column);
        TableFixture f(kNote);
        f.doc.set_selection(Selection::caret(CharIdx(2)));
        const std::string old = f.text();
        run_undoable(f, at(c.row, c.column), c.command, c.arg);
        if (c.caret_row == 99) {
            EXPECT_EQ(f.text(), old);
            continue;
        }
        f.reparse();
        auto ctx = f.ctx();
        auto located = table_at_line(ctx, LineIdx(1));
        ASSERT_TRUE(located);
        EXPECT_EQ(located->table.rows, c.rows);
        // The caret sits at the end of the target cell's text.
        auto cell = table_cell_at(ctx, f.doc.selections()[0].head);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->row, c.caret_row);
        EXPECT_EQ(cell->column, c.caret_column);
        EXPECT_EQ(cell->offset, located->table.rows[c.caret_row][c.caret_column].size());
        EXPECT_TRUE(f.text().starts_with("before\n| ") && f.text().ends_with("|\n\nafter"));
    }
}

TEST(TableCommands, AlignTidiesTheWholeTable) {
    TableFixture f(kNote);
    run_undoable(f, at(1, 0), C::AlignColumn, 3);
    EXPECT_EQ(f.text(),
              "before\n"
              "|  h1 | h2  |  h3 |\n"
              "| --: | :-: | --: |\n"
              "|   a | 10  |   x |\n"
              "|   b |  9  |   y |\n\n"
              "after");
}

TEST(TableCommands, SortPutsNumbersTextsAndEmptyCells) {
    const char* note = "| k |\n|---|\n| 10 |\n| 9 |\n| apple |\n|  |\n| Banana |";
    auto sorted = [&](std::uint8_t arg) {
        TableFixture f(note);
        run_undoable(f, {LineIdx(0), 1, 0, 0}, C::SortByColumn, arg);
        f.reparse();
        Rows rows = table_at_line(f.ctx(), LineIdx(0))->table.rows;
        std::vector<std::string> column;
        for (std::size_t r = 1; r < rows.size(); ++r) column.push_back(rows[r][0]);
        return column;
    };
    EXPECT_EQ(sorted(0), (std::vector<std::string>{"9", "10", "apple", "Banana", ""}));
    EXPECT_EQ(sorted(1), (std::vector<std::string>{"Banana", "apple", "10", "9", ""}));
}

TEST(TableCommands, SingleBodyRowSortStillTidies) {
    TableFixture f("|a|\n|-|\n|b|");
    run_undoable(f, {LineIdx(0), 1, 0, 0}, C::SortByColumn, 0);
    EXPECT_EQ(f.text(), "| a   |\n| --- |\n| b   |");
}

TEST(TableCommands, DeleteTable) {
    {
        TableFixture f("x\n| a |\n| - |\n| 1 |\n\ny");
        run_undoable(f, at(1, 0), C::DeleteTable);
        EXPECT_EQ(f.shown(), "x\n^\ny");
        EXPECT_TRUE(f.ranges.empty());
        EXPECT_FALSE(f.last);
    }
    {
        TableFixture f("x\n| a |\n| - |\n| 1 |");
        f.pending = LineIdx(1);
        run_undoable(f, at(1, 0), C::DeleteTable);
        EXPECT_EQ(f.shown(), "x\n^");
        EXPECT_FALSE(f.pending);
    }
    {
        // Delete row on a table with only its header deletes the table.
        TableFixture f("x\n| a |\n| - |\n\ny");
        run_undoable(f, at(0, 0), C::DeleteRow);
        EXPECT_EQ(f.shown(), "x\n^\ny");
    }
}

TEST(TableCommands, OutsideATableNothingHappens) {
    TableFixture f("plain\ntext");
    auto ctx = f.ctx();
    apply_table_command(ctx, {LineIdx(0), 0, 0, 0}, C::InsertRowBelow);
    EXPECT_EQ(f.text(), "plain\ntext");
    EXPECT_TRUE(f.doc.undo_stack().empty());
}

TEST(TableCommands, CommandIds) {
    EXPECT_EQ(table_command_for_id("table.align_center"), std::make_pair(C::AlignColumn, std::uint8_t{2}));
    EXPECT_EQ(table_command_for_id("table.sort_descending"), std::make_pair(C::SortByColumn, std::uint8_t{1}));
    EXPECT_EQ(table_command_for_id("delete_line"), std::make_pair(C::DeleteRow, std::uint8_t{0}));
    EXPECT_EQ(table_command_for_id("move_line_up"), std::make_pair(C::MoveRowUp, std::uint8_t{0}));
    EXPECT_FALSE(table_command_for_id("table.nothing"));
}

}  // namespace
}  // namespace tavrik
