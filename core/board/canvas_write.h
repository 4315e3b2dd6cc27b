#pragma once
// The JSON Canvas writer. It never fails and always writes one layout: a tab-indented outer
// object with one card or arrow per line, each object's members in a fixed order, then the
// kept keys in ascending byte order; the file's other keys after the arrow list, one a line.
// Line feeds only, no line break at the end. Positions and sizes are written as integers.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/board/board.h"

namespace tavrik {

std::string write_canvas(const Board& board);
std::string write_canvas_node(const BoardNode& node);
std::string write_canvas_edge(const BoardEdge& edge);

// write_canvas of the board as it is now, made later on any thread: the cards, arrows and
// top-level keys are copied here, so edits made after this never reach the text, and a worker
// may write it while the board keeps changing. The copy goes into `kept`, a former call's, when
// nothing holds that one any more (its memory is ready: a large board's copy touches no fresh
// pages); `kept` is this call's copy afterwards.
std::function<std::string()> canvas_to_write(const Board& board, std::shared_ptr<Board>& kept);

// The keys the writer writes from the item's own fields, in the order written. A kept key of
// the same name (a value of the wrong type read into `extra`) is not written a second time.
std::vector<std::string_view> canvas_field_keys(const BoardNode& node);
std::vector<std::string_view> canvas_field_keys(const BoardEdge& edge);

// A position or size as written: rounded half away from zero, saturated to the signed 64-bit
// range, not-a-number as 0.
long long canvas_coordinate(float value);

}  // namespace tavrik
