#pragma once
// The cards a move of the selection takes along: moving a group carries the cards lying wholly
// inside it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/board/board.h"

namespace tavrik {

// The selected ids that name a card, in selection order; then for each selected group, in
// selection order, the ids of the other cards wholly inside its rectangle (edges touching
// count), in board order. Each id is listed once.
std::vector<std::string> grow_selection_by_groups(const std::vector<BoardNode>& nodes,
                                  const std::vector<std::string>& selection);

// The same by position: `id_of` gives each card's first card with its id (CardIndex's
// first_like), `chosen` the first cards of the selected ids in selection order; the result is
// the first cards of the ids listed.
std::vector<std::uint32_t> grow_selection_at(const std::vector<BoardNode>& nodes, const std::vector<std::uint32_t>& id_of,
                                             const std::vector<std::uint32_t>& chosen);

// The card's rectangle lies wholly inside the group's, edges included.
bool lies_inside(const BoardNode& card, const BoardNode& group);

}  // namespace tavrik
