#include "core/board/card_space.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

bool box_is_finite(const WorldBox& b) {
    return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y);
}

bool boxes_meet(const WorldBox& a, const WorldBox& b) {
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

// Boxes of every awkward kind: far out, negative, huge, one point wide, stacked, not finite.
std::vector<WorldBox> awkward_boxes(std::size_t count) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<float> near(-5000.0f, 5000.0f), size(0.0f, 400.0f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    std::vector<WorldBox> boxes;
    for (std::size_t i = 0; i < count; ++i) {
        const float x = near(rng), y = near(rng);
        switch (i % 10) {
            case 0: boxes.push_back({x * 1e15f, y * 1e15f, x * 1e15f + 1e17f, y * 1e15f + 1e17f}); break;
            case 1: boxes.push_back({-3e38f, y, 3e38f, y + 10}); break;
            case 2: boxes.push_back({x, y, x, y}); break;
            case 3: boxes.push_back({0, 0, 260, 140}); break;
            case 4: boxes.push_back(i % 20 == 4 ? WorldBox{nan, y, x, y + 1} : WorldBox{x, y, inf, y + 1}); break;
            default: boxes.push_back({x, y, x + size(rng), y + size(rng)}); break;
        }
    }
    return boxes;
}

// Every query gives what a pass over every box gives, in order.
TEST(CardSpace, TreeAnswersAsAPassOverEveryBox) {
    for (const std::size_t count : {0u, 1u, 16u, 17u, 300u, 5000u}) {
        const std::vector<WorldBox> boxes = awkward_boxes(count);
        const BoxTree tree = make_box_tree(boxes);
        const WorldBox queries[] = {
            {-100, -100, 100, 100},        {0, 0, 0, 0},          {260, 140, 261, 141},
            {-6000, -6000, 6000, 6000},    {1e16f, 1e16f, 2e16f, 2e16f}, {-3e38f, -3e38f, 3e38f, 3e38f},
            {-1e20f, -1e20f, -1e19f, -1e19f}, {4000, -20, 4001, 20}, {261, 141, 262, 142},
        };
        for (const WorldBox& q : queries) {
            std::vector<std::uint32_t> all, found;
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if (!box_is_finite(boxes[i]) || boxes_meet(boxes[i], q)) all.push_back(static_cast<std::uint32_t>(i));
            items_meeting(tree, q, found);
            EXPECT_EQ(found, all) << count << " boxes, query " << q.min_x << " " << q.min_y << " " << q.max_x << " "
                                  << q.max_y;
        }
    }
}

BoardNode placed_card(std::string id, float x, float y, float w = 260, float h = 140) {
    BoardNode n;
    n.id = std::move(id);
    n.x = x;
    n.y = y;
    n.width = w;
    n.height = h;
    return n;
}

// The tree follows the board: a moved card, an added arrow and a new list are seen at the next
// revision; an arrow missing an end is never near anything; the bounds are those of every card.
TEST(CardSpace, FollowsTheBoardAndItsArrows) {
    Board board;
    board.nodes = {placed_card("a", 0, 0), placed_card("b", 1000, 0), placed_card("c", -500, -500, -100, -100)};
    board.edges = {new_board_edge("a", {}, "b", {}), new_board_edge("a", {}, "gone", {})};
    CardIndex index;
    CardSpace space;
    std::vector<std::uint32_t> out;
    cards_near(space, index, board, {500, 50, 600, 60}, out);
    EXPECT_TRUE(out.empty());
    arrows_near(space, index, board, {500, 50, 600, 60}, out);
    EXPECT_EQ(out, std::vector<std::uint32_t>{0});
    // A negative size turns the card round: it covers -600..-500.
    cards_near(space, index, board, {-590, -590, -580, -580}, out);
    EXPECT_EQ(out, std::vector<std::uint32_t>{2});
    EXPECT_EQ(space_bounds(space, index, board), (WorldBox{-500, -500, 1260, 140}));

    board.nodes[1].x = 520;
    ++board.revision;
    cards_near(space, index, board, {250, 50, 600, 60}, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1}));
    board.edges.push_back(new_board_edge("c", {}, "b", {}));
    arrows_near(space, index, board, {-3e38f, -3e38f, 3e38f, 3e38f}, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 2}));

    board.nodes.clear();
    cards_near(space, index, board, {-3e38f, -3e38f, 3e38f, 3e38f}, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(space_bounds(space, index, board), std::nullopt);
}

// Tables made for a board stay made when the board is moved elsewhere whole (its lists keep
// their storage), as a board read on a worker is moved into its tab: the first frame there
// makes nothing again.
TEST(CardSpace, TablesMadeBeforeTheBoardMovesStayMade) {
    struct Held {
        Board board;
        CardIndex index;
        CardSpace space;
    };
    Held first;
    for (int i = 0; i < 100; ++i) first.board.nodes.push_back(placed_card("c" + std::to_string(i), i * 300.0f, 0));
    first.board.edges = {new_board_edge("c0", {}, "c1", {})};
    ASSERT_TRUE(space_bounds(first.space, first.index, first.board));
    const std::uint64_t made = first.index.made;
    const std::vector<std::uint32_t> arrows = first.space.arrows.items;
    Held moved = std::move(first);
    EXPECT_TRUE(seen_as_is(moved.space.seen, moved.board));
    std::vector<std::uint32_t> out;
    cards_near(moved.space, moved.index, moved.board, {550, 0, 610, 10}, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(moved.index.made, made);
    EXPECT_EQ(moved.space.arrows.items, arrows);
}

// Cards moved in place, and the tables told: every query answers as tables made afresh do,
// through moves of some cards and of all (step 10 brings back the card step 7 sent to
// infinity), onto one another, and with tables made for the board after the move.
TEST(CardSpace, CardsMovedInPlaceAnswerAsTablesMadeAgain) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<float> coordinate(-3000.0f, 3000.0f);
    Board board;
    for (int i = 0; i < 400; ++i) {
        board.nodes.push_back(placed_card(i % 7 == 0 ? "same" : "c" + std::to_string(i), coordinate(rng), coordinate(rng)));
        if (i % 5 == 0) board.nodes.back().kind = GroupCard{};
    }
    for (int i = 0; i + 1 < 400; i += 3)
        board.edges.push_back(new_board_edge(board.nodes[i].id, {}, board.nodes[i + 1].id, {}));
    board.edges.push_back(new_board_edge("c1", {}, "nowhere", {}));
    CardIndex index;
    CardSpace space;
    std::vector<std::uint32_t> out, fresh_out;
    cards_near(space, index, board, {0, 0, 1, 1}, out);
    const float inf = std::numeric_limits<float>::infinity();
    for (int step = 0; step < 40; ++step) {
        std::vector<std::uint32_t> moved;
        for (std::uint32_t i = 0; i < board.nodes.size(); ++i)
            if (rng() % (step % 5 == 0 ? 1 : 9) == 0) moved.push_back(i);
        const BoardSeen before = seen_now(board);
        for (const std::uint32_t at : moved) {
            BoardNode& card = board.nodes[at];
            card.x = step == 7 && at == moved.front() ? inf : step % 4 == 0 ? 100.0f : coordinate(rng);
            card.y = coordinate(rng);
        }
        ++board.revision;
        if (step == 20) cards_near(space, index, board, {0, 0, 1, 1}, out);  // tables of the new board
        cards_moved(space, index, board, before, moved);
        CardIndex fresh_index;
        CardSpace fresh;
        for (const WorldBox& q : {WorldBox{-500, -500, 500, 500}, WorldBox{100, -3000, 100, 3000},
                                  WorldBox{-3e38f, -3e38f, 3e38f, 3e38f}, WorldBox{2000, 2000, 2100, 2100}}) {
            cards_near(space, index, board, q, out);
            cards_near(fresh, fresh_index, board, q, fresh_out);
            EXPECT_EQ(out, fresh_out) << "cards, step " << step;
            arrows_near(space, index, board, q, out);
            arrows_near(fresh, fresh_index, board, q, fresh_out);
            EXPECT_EQ(out, fresh_out) << "arrows, step " << step;
            // The groups and the other cards are each what the whole query holds of them.
            cards_near(fresh, fresh_index, board, q, fresh_out);
            std::vector<std::uint32_t> groups, plain;
            for (const std::uint32_t at : fresh_out)
                (std::holds_alternative<GroupCard>(board.nodes[at].kind) ? groups : plain).push_back(at);
            groups_near(space, index, board, q, out);
            EXPECT_EQ(out, groups) << "groups, step " << step;
            plain_cards_near(space, index, board, q, out);
            EXPECT_EQ(out, plain) << "plain cards, step " << step;
        }
        EXPECT_EQ(space_bounds(space, index, board), space_bounds(fresh, fresh_index, board)) << step;
        EXPECT_EQ(find_indexed_card(index, board, "same"), &board.nodes[0]);
    }
}

}  // namespace
}  // namespace tavrik
