#pragma once
// What the board's keys do, each a command of the command table that the application runs on
// the board in front while the board itself has the keyboard (not a card or a label being
// edited in it). The keys are rebindable there like any other command's.

#include <cstdint>
#include <optional>

#include "editor/board/board_view.h"
#include "ui/shell/commands/command_table.h"

namespace tavrik {

enum class BoardKey : std::uint8_t {
    MoveLeft,
    MoveRight,
    MoveUp,
    MoveDown,
    MoveLeftFar,
    MoveRightFar,
    MoveUpFar,
    MoveDownFar,
    // The select tool again, or, with it on already, nothing selected.
    Deselect,
    Delete,
    Edit,
    Undo,
    Redo,
    SelectAll,
    Duplicate,
    ZoomActual,
    Fit,
};

// The board key a command stands for; none for commands of other kinds.
std::optional<BoardKey> board_key_of(commands::Command command);

void run_board_key(BoardView& view, BoardKey key);

}  // namespace tavrik
