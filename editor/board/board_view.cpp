#include "editor/board/board_view.h"

namespace tavrik {

BoardView new_board_view(Board board) {
    BoardView view;
    view.board = std::move(board);
    return view;
}

}  // namespace tavrik
