#include "core/board/card_index.h"

namespace tavrik {
namespace {

bool stale(const CardIndex& index, const Board& board) { return !seen_as_is(index.seen, board); }

std::size_t position_of(const CardIndex& index, std::string_view id) {
    const auto it = index.first.find(id);
    return it == index.first.end() ? kNoCard : it->second;
}

void make_again(CardIndex& index, const Board& board) {
    index.first.clear();
    index.first.reserve(board.nodes.size());
    index.first_like.clear();
    index.first_like.reserve(board.nodes.size());
    for (std::size_t i = 0; i < board.nodes.size(); ++i)
        index.first_like.push_back(static_cast<std::uint32_t>(index.first.try_emplace(board.nodes[i].id, i).first->second));
    index.ends.clear();
    index.ends.reserve(board.edges.size());
    for (const BoardEdge& edge : board.edges)
        index.ends.emplace_back(position_of(index, edge.from_node), position_of(index, edge.to_node));
    index.seen = seen_now(board);
    ++index.made;
}

// The card at the position when it still has the id; else the list is searched as without a
// table (a card whose id changed in place since the table was made).
const BoardNode* checked(const Board& board, std::size_t at, std::string_view id) {
    if (at == kNoCard) return nullptr;
    const BoardNode& card = board.nodes[at];
    return card.id == id ? &card : find_canvas_node(board.nodes, id);
}

}  // namespace

bool seen_as_is(const BoardSeen& seen, const Board& board) {
    return seen.made && seen.revision == board.revision && seen.node_count == board.nodes.size() &&
           seen.nodes == board.nodes.data() && seen.edge_count == board.edges.size() && seen.edges == board.edges.data();
}

BoardSeen seen_now(const Board& board) {
    return {board.nodes.data(), board.nodes.size(), board.edges.data(), board.edges.size(), board.revision, true};
}

const BoardNode* find_indexed_card(CardIndex& index, const Board& board, std::string_view id) {
    if (stale(index, board)) make_again(index, board);
    return checked(board, position_of(index, id), id);
}

const std::vector<std::uint32_t>& first_cards_like(CardIndex& index, const Board& board) {
    if (stale(index, board)) make_again(index, board);
    return index.first_like;
}

EdgeCards indexed_edge_cards(CardIndex& index, const Board& board, std::size_t edge) {
    if (stale(index, board)) make_again(index, board);
    // Asked for every arrow every frame: the positions are taken as the table has them.
    const auto [from, to] = index.ends[edge];
    return {from == kNoCard ? nullptr : &board.nodes[from], to == kNoCard ? nullptr : &board.nodes[to]};
}

}  // namespace tavrik
