#include "core/board/card_index.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

BoardNode card(std::string id, float x) {
    BoardNode n;
    n.id = std::move(id);
    n.x = x;
    return n;
}

// Every lookup through the table gives what a search of the list gives, as the board changes.
TEST(CardIndex, AnswersAsTheListSearchDoes) {
    Board board;
    board.nodes = {card("a", 1), card("b", 2), card("a", 3), card("", 4)};
    board.edges = {new_board_edge("a", {}, "b", {}), new_board_edge("b", {}, "gone", {}), new_board_edge("", {}, "a", {})};
    CardIndex index;
    const auto same_as_search = [&](const char* step) {
        for (std::string_view id : {"a", "b", "", "gone", "A"})
            EXPECT_EQ(find_indexed_card(index, board, id), find_canvas_node(board.nodes, id)) << step << " " << id;
        for (std::size_t i = 0; i < board.nodes.size(); ++i)
            EXPECT_EQ(&board.nodes[first_cards_like(index, board)[i]], find_canvas_node(board.nodes, board.nodes[i].id))
                << step << " card " << i;
        for (std::size_t i = 0; i < board.edges.size(); ++i) {
            const EdgeCards ends = indexed_edge_cards(index, board, i);
            EXPECT_EQ(ends.from, find_canvas_node(board.nodes, board.edges[i].from_node)) << step << " " << i;
            EXPECT_EQ(ends.to, find_canvas_node(board.nodes, board.edges[i].to_node)) << step << " " << i;
        }
    };
    same_as_search("first");
    // Reordered under a new revision: the other "a" is first now.
    std::swap(board.nodes[0], board.nodes[2]);
    ++board.revision;
    same_as_search("reordered");
    board.nodes.push_back(card("gone", 5));
    same_as_search("added");
    board.nodes.erase(board.nodes.begin() + 1);
    same_as_search("removed");
    // An id changed in place, without a new revision: a lookup by id still finds no stale card;
    // the new id and the arrows follow at the next revision.
    board.nodes[0].id = "renamed";
    for (std::string_view id : {"a", "b"})
        EXPECT_EQ(find_indexed_card(index, board, id), find_canvas_node(board.nodes, id)) << id;
    ++board.revision;
    same_as_search("renamed, then a new revision");
    board.edges.push_back(new_board_edge("renamed", {}, "gone", {}));
    same_as_search("arrow added");

    // Thousands of cards, a third of them sharing an id with an earlier one.
    for (int i = 0; i < 3000; ++i) board.nodes.push_back(card("c" + std::to_string(i % 2000), 6));
    board.edges.push_back(new_board_edge("c1999", {}, "c0", {}));
    ++board.revision;
    same_as_search("many");
    for (int i = 0; i < 2000; i += 97) {
        const std::string id = "c" + std::to_string(i);
        EXPECT_EQ(find_indexed_card(index, board, id), find_canvas_node(board.nodes, id)) << id;
    }
}

}  // namespace
}  // namespace tavrik
