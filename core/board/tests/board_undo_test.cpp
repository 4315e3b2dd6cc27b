#include "core/board/board_undo.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

Board groups(int count) {
    Board board;
    for (int i = 0; i < count; ++i) {
        BoardNode n;
        n.id = "g" + std::to_string(i);
        n.kind = GroupCard{"Group " + std::to_string(i)};
        n.x = n.y = static_cast<float>(i);
        n.width = n.height = 400;
        board.nodes.push_back(std::move(n));
    }
    return board;
}

void shift(Board& board, const std::vector<std::uint32_t>& cards, float by) {
    for (const std::uint32_t at : cards) {
        board.nodes[at].x += by;
        board.nodes[at].height += by;
    }
}

// A move's entry holds only the moved cards' places and sizes, however large the board: undo and
// redo swap them back and forth, even with a position listed twice, and a whole change after it
// is a step of its own, never merged into it.
TEST(BoardUndo, AMoveKeepsOnlyWhatItMoved) {
    Board board = groups(20000);
    const BoardSnapshot opened = board_snapshot(board);
    const std::vector<std::uint32_t> moved{3, 19999, 3};
    ASSERT_TRUE(board_move_point(board, moved, false));
    shift(board, {3, 19999}, 10);
    ASSERT_TRUE(board_move_point(board, moved, true));  // a later frame of the same drag
    shift(board, {3, 19999}, 5);
    ASSERT_EQ(board.undo.size(), 1u);
    EXPECT_LT(board.undo.back().bytes, 1000u);
    EXPECT_GT(board_snapshot(board).bytes, 1000000u);
    const BoardSnapshot moved_board = board_snapshot(board);

    ASSERT_TRUE(undo_board_change(board));
    EXPECT_TRUE(board_snapshot(board) == opened);
    ASSERT_TRUE(redo_board_change(board));
    EXPECT_TRUE(board_snapshot(board) == moved_board);
    EXPECT_EQ(board.nodes[3].x, 18);
    EXPECT_EQ(board.nodes[3].height, 415);

    ASSERT_TRUE(board_undo_point(board, true));  // merge asked for, but the last entry is a move
    std::get<GroupCard>(board.nodes[0].kind).label = "Renamed";
    EXPECT_EQ(board.undo.size(), 2u);
    ASSERT_TRUE(undo_board_change(board));
    EXPECT_TRUE(board_snapshot(board) == moved_board);
    ASSERT_TRUE(undo_board_change(board));
    EXPECT_TRUE(board_snapshot(board) == opened);
    EXPECT_EQ(board.redo.size(), 2u);
}

// Undoing a whole change hands the board's own contents to redo: nothing is lost on the way.
TEST(BoardUndo, AWholeStepRoundTrips) {
    Board board = groups(3);
    board.extra["k"] = 1;
    const BoardSnapshot opened = board_snapshot(board);
    ASSERT_TRUE(board_undo_point(board, false));
    board.nodes.pop_back();
    board.extra["k"] = 2;
    const BoardSnapshot changed = board_snapshot(board);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo_board_change(board));
        EXPECT_TRUE(board_snapshot(board) == opened);
        ASSERT_TRUE(redo_board_change(board));
        EXPECT_TRUE(board_snapshot(board) == changed);
    }
    EXPECT_EQ(board.redo.size(), 0u);
    EXPECT_EQ(board.undo.size(), 1u);
}

// A point before the whole contents are replaced takes them onto undo as they are, leaving the
// board empty for the new ones; undo brings them back, redo the new ones, and redo empties. A
// board that may not change keeps its contents and takes no point.
TEST(BoardUndo, APointBeforeAReplacementTakesTheContentsItself) {
    Board board = groups(3);
    board.extra["k"] = 1;
    const BoardSnapshot opened = board_snapshot(board);
    ASSERT_TRUE(board_undo_point(board, false));
    ASSERT_TRUE(undo_board_change(board));
    ASSERT_EQ(board.redo.size(), 1u);
    const std::uint64_t before = board.revision;
    const BoardNode* first = board.nodes.data();

    ASSERT_TRUE(board_undo_point_taking(board));
    EXPECT_TRUE(board.nodes.empty() && board.edges.empty() && board.extra.empty());
    EXPECT_TRUE(board.redo.empty());
    EXPECT_EQ(board.revision, before + 1);
    ASSERT_FALSE(board.undo.empty());
    EXPECT_EQ(board.undo.back().nodes.data(), first);  // the cards themselves, not a copy
    EXPECT_EQ(board.undo.back().bytes, opened.bytes);

    Board read = groups(5);
    board.nodes = read.nodes;
    const BoardSnapshot replaced = board_snapshot(board);
    ASSERT_TRUE(undo_board_change(board));
    EXPECT_TRUE(board_snapshot(board) == opened);
    ASSERT_TRUE(redo_board_change(board));
    EXPECT_TRUE(board_snapshot(board) == replaced);

    Board fixed = groups(2);
    fixed.read_only = true;
    EXPECT_FALSE(board_undo_point_taking(fixed));
    EXPECT_EQ(fixed.nodes.size(), 2u);
    EXPECT_TRUE(fixed.undo.empty());
}

TEST(BoardUndo, AMoveOfABoardThatMayNotChangeIsRefused) {
    Board board = groups(2);
    board.read_only = true;
    EXPECT_FALSE(board_move_point(board, {0}, false));
    EXPECT_TRUE(board.undo.empty());
    EXPECT_EQ(board.revision, 0u);
}

}  // namespace
}  // namespace tavrik
