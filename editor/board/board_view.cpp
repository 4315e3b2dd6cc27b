#include "editor/board/board_view.h"

#include "ui/kit/gui/id.h"

namespace tavrik {

BoardView new_board_view(Board board, std::uint64_t ui_id) {
    BoardView view;
    view.board = std::move(board);
    view.area_id = id_with(make_id("board"), ui_id);
    if (view.area_id == 0) view.area_id = 1;
    return view;
}

const BoardNode* view_card(const BoardView& view, std::string_view id) {
    return find_indexed_card(view.card_index, view.board, id);
}

const std::vector<std::uint32_t>& view_first_cards_like(const BoardView& view) {
    return first_cards_like(view.card_index, view.board);
}

const std::vector<std::size_t>& view_selected_cards(const BoardView& view) {
    SelectedCards& cache = view.selected_cards;
    const std::vector<std::uint32_t>& first_like = first_cards_like(view.card_index, view.board);  // as the board is now
    if (cache.index_made != view.card_index.made || cache.ids != view.selection) {
        cache.ids = view.selection;
        cache.at.clear();
        cache.at.reserve(view.selection.size());
        // A selection often lists cards in board order (select-all, a box): the card after the
        // last one found is tried before the table.
        const std::vector<BoardNode>& cards = view.board.nodes;
        std::size_t next = 0;
        for (const std::string& id : view.selection) {
            std::size_t at = kNoCard;
            if (next < cards.size() && first_like[next] == next && cards[next].id == id) {
                at = next;
            } else if (const BoardNode* card = view_card(view, id)) {
                at = static_cast<std::size_t>(card - cards.data());
            }
            cache.at.push_back(at);
            if (at != kNoCard) next = at + 1;
        }
        cache.index_made = view.card_index.made;
    }
    return cache.at;
}

EdgeCards view_edge_cards(const BoardView& view, std::size_t edge) {
    return indexed_edge_cards(view.card_index, view.board, edge);
}

void view_cards_near(const BoardView& view, WorldBox box, std::vector<std::uint32_t>& out) {
    cards_near(view.card_space, view.card_index, view.board, box, out);
}

void view_plain_cards_near(const BoardView& view, WorldBox box, std::vector<std::uint32_t>& out) {
    plain_cards_near(view.card_space, view.card_index, view.board, box, out);
}

void view_groups_near(const BoardView& view, WorldBox box, std::vector<std::uint32_t>& out) {
    groups_near(view.card_space, view.card_index, view.board, box, out);
}

void view_arrows_near(const BoardView& view, WorldBox box, std::vector<std::uint32_t>& out) {
    arrows_near(view.card_space, view.card_index, view.board, box, out);
}

void view_cards_moved(BoardView& view, const BoardSeen& before, const std::vector<std::uint32_t>& moved) {
    cards_moved(view.card_space, view.card_index, view.board, before, moved);
}

BoardNode* view_card(BoardView& view, std::string_view id) {
    return const_cast<BoardNode*>(find_indexed_card(view.card_index, view.board, id));
}

}  // namespace tavrik
