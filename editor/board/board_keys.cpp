#include "editor/board/board_keys.h"

#include "editor/board/board_clipboard.h"
#include "editor/board/board_edits.h"
#include "editor/board/board_geometry.h"

namespace tavrik {

std::optional<BoardKey> board_key_of(commands::Command command) {
    using commands::Command;
    switch (command) {
        case Command::BoardMoveLeft: return BoardKey::MoveLeft;
        case Command::BoardMoveRight: return BoardKey::MoveRight;
        case Command::BoardMoveUp: return BoardKey::MoveUp;
        case Command::BoardMoveDown: return BoardKey::MoveDown;
        case Command::BoardMoveLeftFar: return BoardKey::MoveLeftFar;
        case Command::BoardMoveRightFar: return BoardKey::MoveRightFar;
        case Command::BoardMoveUpFar: return BoardKey::MoveUpFar;
        case Command::BoardMoveDownFar: return BoardKey::MoveDownFar;
        case Command::BoardDeselect: return BoardKey::Deselect;
        case Command::BoardDelete: return BoardKey::Delete;
        case Command::BoardEdit: return BoardKey::Edit;
        case Command::BoardUndo: return BoardKey::Undo;
        case Command::BoardRedo: return BoardKey::Redo;
        case Command::BoardSelectAll: return BoardKey::SelectAll;
        case Command::BoardDuplicate: return BoardKey::Duplicate;
        case Command::BoardZoomActual: return BoardKey::ZoomActual;
        case Command::BoardFit: return BoardKey::Fit;
        default: return std::nullopt;
    }
}

void run_board_key(BoardView& view, BoardKey key) {
    // A step of one world unit; ten with Shift.
    constexpr float near = 1.0f, far = 10.0f;
    switch (key) {
        case BoardKey::MoveLeft: move_selection(view, -near, 0); break;
        case BoardKey::MoveRight: move_selection(view, near, 0); break;
        case BoardKey::MoveUp: move_selection(view, 0, -near); break;
        case BoardKey::MoveDown: move_selection(view, 0, near); break;
        case BoardKey::MoveLeftFar: move_selection(view, -far, 0); break;
        case BoardKey::MoveRightFar: move_selection(view, far, 0); break;
        case BoardKey::MoveUpFar: move_selection(view, 0, -far); break;
        case BoardKey::MoveDownFar: move_selection(view, 0, far); break;
        case BoardKey::Deselect:
            if (view.tool != BoardTool::Select) view.tool = BoardTool::Select;
            else view.selection.clear();
            break;
        case BoardKey::Delete: delete_selection(view); break;
        case BoardKey::Edit:
            if (view.selection.size() == 1) edit_item(view, view.selection.front());
            break;
        case BoardKey::Undo: board_undo(view); break;
        case BoardKey::Redo: board_redo(view); break;
        case BoardKey::SelectAll: select_all(view); break;
        case BoardKey::Duplicate: duplicate_selection(view); break;
        case BoardKey::ZoomActual: view.zoom = 1.0f; break;
        case BoardKey::Fit: fit_all(view); break;
    }
}

}  // namespace tavrik
