#pragma once
// The JSON Canvas reader. It is lenient and loses nothing it can keep: keys without a field,
// owned keys of the wrong type, unknown card types and the file's other top-level keys are
// kept and written back. Entries of "nodes" that are no object and of "edges" without both
// ends are skipped; the board's `losses` counts them and every other value a save would drop.
// Only a text that is no JSON object, or whose "nodes" or "edges" is no list, is refused.

#include <optional>
#include <string_view>
#include <vector>

#include "core/board/board.h"
#include "core/json/json_value.h"
#include "shared/result.h"

namespace tavrik {

// The largest distance from the origin, and the largest size, a card's "x", "y", "width" and
// "height" take; a number beyond it stays in the card's `extra` and counts as a loss, so the
// board opens read-only with its cards at their default place and size.
inline constexpr double kMaxBoardCoordinate = 1e10;

// A board, or "it isn't a canvas file" (with the JSON reader's reason after a parse failure)
// or "its “nodes” isn't a list" (cards checked before arrows). Blank text is an empty board.
Result<Board> read_canvas(std::string_view text);

// One entry of "nodes" or "edges"; none when it is no card or arrow. Values dropped while
// reading it are counted in losses when given.
std::optional<BoardNode> read_canvas_node(JsonValue value, CanvasLosses* losses = nullptr);
std::optional<BoardEdge> read_canvas_edge(JsonValue value, CanvasLosses* losses = nullptr);

// The passes over the two lists: each entry read in file order, those that give no card or
// arrow skipped (and counted), the others kept in order.
std::vector<BoardNode> read_canvas_nodes(JsonValue::array_t values, CanvasLosses& losses);
std::vector<BoardEdge> read_canvas_edges(JsonValue::array_t values, CanvasLosses& losses);

}  // namespace tavrik
