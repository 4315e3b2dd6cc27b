#include "core/board/card_index.h"

namespace tavrik {
namespace {

bool stale(const CardIndex& index, const Board& board) { return !seen_as_is(index.seen, board); }

std::size_t slot_mask(const CardIndex& index) { return index.first.size() - 1; }

// The position of the first card with the id, as the table was made: the card of the first
// slot of the id's hash that still has the id, else of the first slot of that hash at all (its
// card's id changed in place since; the caller checks), else kNoCard.
std::size_t position_of(const CardIndex& index, const Board& board, std::string_view id) {
    if (index.first.empty()) return kNoCard;
    const std::uint64_t hash = CardIdHash{}(id);
    std::size_t stale = kNoCard;
    for (std::size_t s = hash & slot_mask(index);; s = (s + 1) & slot_mask(index)) {
        const CardSlot& slot = index.first[s];
        if (slot.at == 0) return stale;
        if (slot.hash != hash) continue;
        const std::size_t at = slot.at - 1;
        if (at < board.nodes.size() && board.nodes[at].id == id) return at;
        if (stale == kNoCard) stale = at;
    }
}

void make_again(CardIndex& index, const Board& board) {
    const std::size_t cards = board.nodes.size();
    std::size_t slots = 16;
    while (slots < 2 * cards) slots *= 2;
    index.first.assign(slots, CardSlot{});
    index.first_like.clear();
    index.first_like.reserve(cards);
    for (std::size_t i = 0; i < cards; ++i) {
        const std::string_view id = board.nodes[i].id;
        const std::uint64_t hash = CardIdHash{}(id);
        std::size_t s = hash & slot_mask(index);
        for (;; s = (s + 1) & slot_mask(index)) {
            const CardSlot& slot = index.first[s];
            if (slot.at == 0 || (slot.hash == hash && board.nodes[slot.at - 1].id == id)) break;
        }
        if (index.first[s].at == 0) index.first[s] = {hash, static_cast<std::uint32_t>(i + 1)};
        index.first_like.push_back(index.first[s].at - 1);
    }
    index.ends.clear();
    index.ends.reserve(board.edges.size());
    for (const BoardEdge& edge : board.edges)
        index.ends.emplace_back(position_of(index, board, edge.from_node), position_of(index, board, edge.to_node));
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
    return checked(board, position_of(index, board, id), id);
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
