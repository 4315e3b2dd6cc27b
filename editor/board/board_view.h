#pragma once
// The state of one open board tab: the board, the selection, the card or label being edited,
// the gesture in progress and the camera. The editor's operations (board_edits.h,
// board_clipboard.h) change it; the application saves the board when its revision moves.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/board/board.h"
#include "core/board/card_index.h"
#include "core/board/card_space.h"
#include <imgui.h>
#include <imgui_internal.h>

#include "editor/board/board_response.h"
#include "editor/embeds/embed_cache.h"
#include "editor/model/note_editor.h"
#include "editor/queries/board_queries.h"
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

// x, y, width, height.
struct BoardRect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const BoardRect&, const BoardRect&) = default;
};

// A card of a move drag: its place in the cards list, where it stood when the drag began, and
// where its id lies in the drag's `ids`.
struct MovingCard {
    std::uint32_t at = 0;
    float x = 0, y = 0;
    std::uint32_t id_start = 0, id_size = 0;
};
struct BoardMoveDrag {
    std::vector<MovingCard> items;
    std::string ids;  // the items' ids one after another: a drag of many cards copies no string each
    std::string_view id_of(const MovingCard& item) const { return std::string_view(ids).substr(item.id_start, item.id_size); }
    std::uint64_t index_made = 0;  // the card table the places were taken from (CardIndex::made)
    Point start;  // world point where the drag began
    bool undo_taken = false;
};
struct BoardPanDrag {};
struct BoardBoxSelect {
    std::vector<std::string> base;  // selected before the box (kept with Shift)
    Point start, current;
};
struct BoardResizeDrag {
    std::string card;
    Point start;
    BoardRect start_rect;  // the card when the drag began
    bool undo_taken = false;
    std::uint8_t handle = 0;  // the resize handle's number
};
struct BoardConnectDrag {
    std::string from;
    Point end;
    BoardSide side = BoardSide::Right;
};
struct BoardNewCardDrag {
    Point start, current;
    BoardTool tool = BoardTool::Text;
};
using BoardDrag = std::variant<BoardMoveDrag, BoardPanDrag, BoardBoxSelect, BoardResizeDrag, BoardConnectDrag,
                               BoardNewCardDrag>;

// The note editor that shows or edits one text card, made again when the text changed from
// outside it.
struct CardEditor {
    std::string card;
    std::unique_ptr<NoteEditor> editor;
    std::uint64_t text_hash = 0;
    std::uint64_t seen_version = 0;
    double last_used = 0.0;
};


// The selection's cards: for each selected id the position of its first card, or kNoCard; found
// again when the selection or the card table changed.
struct SelectedCards {
    std::vector<std::string> ids;
    std::vector<std::size_t> at;
    std::uint64_t index_made = 0;
};

struct BoardView {
    Board board;
    std::vector<std::string> selection;     // card and arrow ids, in the order selected
    std::vector<std::string> plugin_cards;  // text cards a plugin draws: never edited as text
    std::optional<std::string> editing_card;
    std::optional<LabelEdit> label_edit;
    std::optional<TrayClick> tray_click;
    std::optional<std::string> hovered_card;
    std::optional<BoardDrag> drag;
    std::uint32_t area_id = 1;
    std::map<std::string, CardEditor> card_editors;
    BoardNoteTexts note_texts;
    mutable CardIndex card_index;  // made again when the cards change
    mutable CardSpace card_space;  // likewise
    mutable SelectedCards selected_cards;
    ImRect view_rect{0, 0, 800, 600};
    std::optional<Point> pointer_world;
    Point centre;  // world point at the middle of the view
    float zoom = 1.0f;
    std::uint32_t editing_frames = 0;
    bool fitted = false;
    bool merge_typing = false;
    BoardTool tool = BoardTool::Select;
};

// `ui_id` names the board's area; the ids of its parts are made from it.
BoardView new_board_view(Board board, std::uint64_t ui_id = 1);

// The first card with the id, as find_canvas_node finds it, through the view's table.
const BoardNode* view_card(const BoardView& view, std::string_view id);
BoardNode* view_card(BoardView& view, std::string_view id);
// For each card, the position of the first card with its id.
const std::vector<std::uint32_t>& view_first_cards_like(const BoardView& view);
// For each selected id the position of its first card, or kNoCard (view.selected_cards).
const std::vector<std::size_t>& view_selected_cards(const BoardView& view);
// The cards at the ends of the arrow at that position in the board's list.
EdgeCards view_edge_cards(const BoardView& view, std::size_t edge);
// The positions of the cards, or of the arrows, that may meet the world box, in list order:
// what a frame tests instead of every card or arrow.
void view_cards_near(const BoardView& view, WorldBox box, std::vector<std::uint32_t>& out);
void view_arrows_near(const BoardView& view, WorldBox box, std::vector<std::uint32_t>& out);
// The same of the cards that are no groups, and of the groups.
void view_plain_cards_near(const BoardView& view, WorldBox box, std::vector<std::uint32_t>& out);
void view_groups_near(const BoardView& view, WorldBox box, std::vector<std::uint32_t>& out);
// After a move or resize of only the cards at those positions since `before` (seen_now just
// before it): the view's tables follow without being made again (cards_moved).
void view_cards_moved(BoardView& view, const BoardSeen& before, const std::vector<std::uint32_t>& moved);

}  // namespace tavrik
