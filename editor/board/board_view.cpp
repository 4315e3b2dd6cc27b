#include "editor/board/board_view.h"

#include "ui/kit/gui/id.h"

namespace tavrik {

BoardView new_board_view(Board board, std::uint64_t ui_id) {
    BoardView view;
    view.board = std::move(board);
    view.area_id = id_with(make_id("board"), ui_id);
    if (view.area_id == 0) view.area_id = 1;
    return view;
}

}  // namespace tavrik
