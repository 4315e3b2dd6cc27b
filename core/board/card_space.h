#pragma once
// Cards and arrows by place, for a board frame that must not pass over every card: a packed
// tree of boxes over the cards' rectangles and one over each arrow's two cards, made again
// under the same rule as the CardIndex (the board's revision, or the lists' length or storage,
// moved since it was made). A query gives a superset of what meets its box, in list order; the
// caller keeps its own exact test, so what it draws or hits is what a pass over the whole list
// would give.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/board/board.h"
#include "core/board/card_index.h"

namespace tavrik {

// A world box, edges included.
struct WorldBox {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    friend bool operator==(const WorldBox&, const WorldBox&) = default;
};

// Boxes packed sixteen to a node, sorted by tiles of their centres. Boxes that are not finite
// are kept apart and every query returns them.
struct BoxTree {
    std::vector<std::vector<WorldBox>> levels;  // [0]: one box per item in tree order; each next: one per 16 below
    std::vector<std::uint32_t> items;           // the item at each place of levels[0]
    std::vector<std::uint32_t> loose;           // items whose box has a coordinate that isn't finite
    std::vector<std::uint32_t> place;           // each item's place in levels[0], kLoose, or kAbsent
};
inline constexpr std::uint32_t kLoose = static_cast<std::uint32_t>(-1);
inline constexpr std::uint32_t kAbsent = static_cast<std::uint32_t>(-2);

// A tree of the boxes; with `members`, only of the items it marks (the others are absent).
BoxTree make_box_tree(const std::vector<WorldBox>& boxes, const std::vector<std::uint8_t>* members = nullptr);
// Appends the items whose box meets the box, and the loose ones, ascending.
void items_meeting(const BoxTree& tree, WorldBox box, std::vector<std::uint32_t>& out);

struct CardSpace {
    BoxTree cards;   // each card's rectangle but the groups'
    BoxTree groups;  // each group card's rectangle
    BoxTree arrows;  // each arrow's two cards together; an arrow missing an end is in no box
    std::optional<WorldBox> bounds;  // of all cards
    BoardSeen seen;
};

// The card's rectangle with its corners in order (a negative size turns it round).
WorldBox card_box(const BoardNode& card);
// The positions of the cards that may meet the box, ascending (list order); `out` is replaced.
void cards_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box, std::vector<std::uint32_t>& out);
// The same of the cards that are no groups, or of the group cards only: what a pass that skips
// the others asks, without passing over a stack of them.
void plain_cards_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box,
                      std::vector<std::uint32_t>& out);
void groups_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box, std::vector<std::uint32_t>& out);
// The positions of the arrows whose two cards' joint box may meet the box, ascending.
void arrows_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box, std::vector<std::uint32_t>& out);
// Cards moved in place (only their x and y changed; no card, arrow or id was added, removed or
// changed) since `before`, what seen_now gave just before the move. Tables made for the board
// as it was then are brought up to date without being made again: the index as it is, the
// moved cards' boxes and the arrows' in the trees, whose upper levels are joined again. Tables
// made for another board are left to be made again.
void cards_moved(CardSpace& space, CardIndex& index, const Board& board, const BoardSeen& before,
                 const std::vector<std::uint32_t>& moved);
// The bounding box of all cards (min and max over every card's x, y, x + width, y + height),
// none without cards.
std::optional<WorldBox> space_bounds(CardSpace& space, CardIndex& index, const Board& board);

}  // namespace tavrik
