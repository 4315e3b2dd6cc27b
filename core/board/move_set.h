#pragma once
// The cards a move of the selection takes along: moving a group carries the cards lying wholly
// inside it.

#include <cstdint>
#include <vector>

#include "core/board/board.h"

namespace tavrik {

// The cards a move of the selection takes along, by position: `id_of` gives each card's first
// card with its id (CardIndex's first_like), `chosen` the first cards of the selected ids that
// name a card, in selection order. The result: those, each once, then for each selected group,
// in selection order, the first cards of the ids of the other cards wholly inside its rectangle
// (edges touching count), in board order. Each id is listed once.
std::vector<std::uint32_t> grow_selection_at(const std::vector<BoardNode>& nodes, const std::vector<std::uint32_t>& id_of,
                                             const std::vector<std::uint32_t>& chosen);

// The card's rectangle lies wholly inside the group's, edges included.
bool lies_inside(const BoardNode& card, const BoardNode& group);

}  // namespace tavrik
