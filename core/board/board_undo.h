#pragma once
// The board's undo history: before every change a snapshot of its cards, arrows and extra keys
// goes onto `undo` (before a move, only where the moved cards stood); undo and redo swap the
// board's contents with the last entry. Every undo point, undo and redo raises
// `revision`. The undo list keeps at most kMaxBoardUndo entries and, past kMaxBoardUndoBytes,
// drops its oldest entries while they hold more, always keeping the newest.
// A board that lost anything on reading (`losses`) or is marked `read_only` takes no undo
// point, and so no change.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/board/board.h"

namespace tavrik {

inline constexpr std::size_t kMaxBoardUndo = 200;
inline constexpr std::size_t kMaxBoardUndoBytes = std::size_t{64} << 20;

// Records the state before a change. With merge and a non-empty undo list no snapshot is
// taken (a later frame of one gesture). Redo is emptied either way. False, and nothing
// recorded, when the board may not change: callers then change nothing.
[[nodiscard]] bool board_undo_point(Board& board, bool merge);

// As board_undo_point with no merge, before a change that replaces all of the board's
// contents: the snapshot takes them as they are rather than a copy (a large board's copy took
// a frame), and the board is left empty for the new ones.
[[nodiscard]] bool board_undo_point_taking(Board& board);

// As board_undo_point, before a change of only the x, y, width and height of the cards at the
// listed positions of the cards list: the entry holds just those (each position once). Merged
// the same way; a change of more is never merged into such an entry.
[[nodiscard]] bool board_move_point(Board& board, const std::vector<std::uint32_t>& cards, bool merge);

// The last snapshot of undo (redo) replaces the board's contents, the current contents going
// onto the other list. False when the list was empty.
bool undo_board_change(Board& board);
bool redo_board_change(Board& board);

// A copy of the board's contents with its byte count.
BoardSnapshot board_snapshot(const Board& board);
// About how many bytes of memory a snapshot's contents hold.
std::size_t snapshot_bytes(const BoardSnapshot& snapshot);

}  // namespace tavrik
