#pragma once
// Cards by id, for the lookups a board frame makes many times over (every arrow's two ends,
// the selection, the hovered card). It answers as find_canvas_node does: the first card in
// list order with the id. The table is made again when the board's revision, or the cards
// list's length or storage, moved since it was made; every edit of the cards takes an undo
// point, which moves the revision.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/board/board.h"

namespace tavrik {

// Ids hashed and compared as bytes, looked up by view.
struct CardIdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

inline constexpr std::size_t kNoCard = static_cast<std::size_t>(-1);

// The board a table was made from: it is made again once the revision, or the lists' length
// or storage, moved.
struct BoardSeen {
    const BoardNode* nodes = nullptr;
    std::size_t node_count = 0;
    const BoardEdge* edges = nullptr;
    std::size_t edge_count = 0;
    std::uint64_t revision = 0;
    bool made = false;
    friend bool operator==(const BoardSeen&, const BoardSeen&) = default;
};
bool seen_as_is(const BoardSeen& seen, const Board& board);
BoardSeen seen_now(const Board& board);

// A slot of the table: the hash of a card's id when the table was made and the card's position
// plus one (0: empty).
struct CardSlot {
    std::uint64_t hash = 0;
    std::uint32_t at = 0;
};

struct CardIndex {
    // Each id's first card, open-addressed by the id's hash over a power of two of slots; the ids
    // themselves stay in the cards, so making the table copies none.
    std::vector<CardSlot> first;
    std::vector<std::pair<std::size_t, std::size_t>> ends;  // each arrow's two cards, or kNoCard
    std::vector<std::uint32_t> first_like;  // each card's first card with its id
    BoardSeen seen;
    std::uint64_t made = 0;  // how many times the table was made: positions taken from it hold while this does
};

const BoardNode* find_indexed_card(CardIndex& index, const Board& board, std::string_view id);

// For each card, the position of the first card with its id.
const std::vector<std::uint32_t>& first_cards_like(CardIndex& index, const Board& board);

struct EdgeCards {
    const BoardNode* from = nullptr;
    const BoardNode* to = nullptr;
};
// The cards at the ends of the board's arrow at position `edge`; none for an end that names no
// card. Unlike find_indexed_card it doesn't check the ids again: an id changed in place without
// a new revision is seen at the next one.
EdgeCards indexed_edge_cards(CardIndex& index, const Board& board, std::size_t edge);

}  // namespace tavrik
