#include "editor/table/table_tidy.h"

#include <gtest/gtest.h>

#include "editor/table/tests/table_fixture.h"

namespace tavrik {
namespace {

using test::TableFixture;

TEST(TidyPendingTable, AlreadyTidyIsLeftAlone) {
    TableFixture f("| a   |\n| --- |\n| b^   |");
    f.pending = LineIdx(0);
    auto ctx = f.ctx();
    const auto version = f.doc.change_counter();
    tidy_pending_table(ctx);
    EXPECT_FALSE(f.pending);
    EXPECT_EQ(f.doc.change_counter(), version);
    EXPECT_TRUE(f.doc.undo_stack().empty());
}

TEST(TidyPendingTable, NoMarkOrNoTableDoesNothing) {
    TableFixture f("|a|\n|-|\n|b^|");
    auto ctx = f.ctx();
    tidy_pending_table(ctx);
    EXPECT_EQ(f.text(), "|a|\n|-|\n|b|");
    f.pending = LineIdx(7);
    tidy_pending_table(ctx);
    EXPECT_FALSE(f.pending);
    EXPECT_EQ(f.text(), "|a|\n|-|\n|b|");
}

TEST(TidyPendingTable, CaretStaysInItsCellAndNothingScrolls) {
    TableFixture f("|a|bb|\n|-|-|\n|x|y^y|");
    f.pending = LineIdx(0);
    auto ctx = f.ctx();
    tidy_pending_table(ctx);
    EXPECT_EQ(f.shown(), "| a   | bb  |\n| --- | --- |\n| x   | y^y  |");
    EXPECT_FALSE(f.reveal);
    EXPECT_EQ(f.last, (LastTableEdit{LineIdx(0), f.doc.change_counter()}));
    ASSERT_TRUE(f.doc.undo());
    EXPECT_EQ(f.shown(), "|a|bb|\n|-|-|\n|x|y^y|");
}

TEST(TidyPendingTable, SeveralSelectionsKeepThePrimaryLineAndColumn) {
    TableFixture f("|a|\n|-|\n|x|\n\nlong line^ here\n\n^");
    f.doc.set_selections(f.doc.selections(), 0);
    f.pending = LineIdx(0);
    auto ctx = f.ctx();
    tidy_pending_table(ctx);
    EXPECT_EQ(f.shown(), "| a   |\n| --- |\n| x   |\n\nlong line^ here\n\n");
}

TEST(TidyPendingTable, ClampsTheColumnToTheLine) {
    // The primary caret at the end of a header line that the tidy form shortens.
    TableFixture f("| a         |\n|-|\n\nx");
    f.doc.set_selections({Selection::caret(CharIdx(13)), Selection::caret(CharIdx(20))}, 0);
    f.pending = LineIdx(0);
    auto ctx = f.ctx();
    tidy_pending_table(ctx);
    EXPECT_EQ(f.shown(), "| a   |^\n| --- |\n\nx");
}

}  // namespace
}  // namespace tavrik
