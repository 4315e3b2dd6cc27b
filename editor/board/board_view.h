#pragma once
// The state of one open board tab: the board, the selection, the card or label being edited,
// the gesture in progress and the camera. The editor's operations (board_edits.h,
// board_clipboard.h) change it; the application saves the board when its revision moves.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/board/board.h"
#include "ui/kit/gui/input_event.h"

namespace tavrik {

enum class BoardTool : std::uint8_t { Select = 0, Hand = 1, Text = 2, Group = 3, Arrow = 4 };

// The label being edited: a group card's or an arrow's.
enum class LabelKind : std::uint8_t { None = 0, Group = 1, Arrow = 2 };
struct LabelTarget {
    LabelKind kind = LabelKind::None;
    std::string id;
    friend bool operator==(const LabelTarget&, const LabelTarget&) = default;
};
struct LabelEdit {
    std::string buffer;
    LabelTarget target;
    std::uint32_t frames = 0;  // frames since the edit began
};

// A card of a move drag and where it stood when the drag began.
struct MovingCard {
    std::string id;
    float x = 0, y = 0;
};
struct BoardMoveDrag {
    std::vector<MovingCard> items;
    Point start;  // world point where the drag began
    bool undo_taken = false;
};
using BoardDrag = std::variant<BoardMoveDrag>;

struct BoardView {
    Board board;
    std::vector<std::string> selection;     // card and arrow ids, in the order selected
    std::vector<std::string> plugin_cards;  // text cards a plugin draws: never edited as text
    std::optional<std::string> editing_card;
    std::optional<LabelEdit> label_edit;
    std::optional<BoardDrag> drag;
    Point centre;  // world point at the middle of the view
    float zoom = 1.0f;
    std::uint32_t editing_frames = 0;
    bool fitted = false;
    bool merge_typing = false;
    BoardTool tool = BoardTool::Select;
};

BoardView new_board_view(Board board);

}  // namespace tavrik
