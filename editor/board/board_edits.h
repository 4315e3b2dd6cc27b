#pragma once
// Every change to an open board goes through board_undo_point, which also refuses changes to a
// board that lost entries on reading; an operation it refuses changes nothing. Positions are
// world units; rounded positions go to the nearest whole number, halves away from zero.
// Lookups by id take the first match; a failed lookup skips its step.

#include <optional>
#include <string>
#include <vector>

#include "editor/board/board_view.h"

namespace tavrik {

// Undo and redo first end text editing and commit any label edit.
void board_undo(BoardView& view);
void board_redo(BoardView& view);

void select_all(BoardView& view);
// Drops the ids that name no card and no arrow.
void prune_selection(BoardView& view);
// Centres the camera on the card and selects it alone; false when there is no such card.
bool reveal_card(BoardView& view, const std::string& id);

void select_and_edit_card(BoardView& view, const std::string& id);
// Enter: edits a text card's text, a group's label or an arrow's label.
void edit_item(BoardView& view, const std::string& id);
void begin_label_edit(BoardView& view, const LabelTarget& target);
// The buffer without white space at its ends becomes the label (none when empty).
void commit_label_edit(BoardView& view);

// Each makes a card with a fresh id in one undo step and returns its id (none when refused).
std::optional<std::string> add_text_card(BoardView& view, const std::string& text, float x,
                                         float y);
std::optional<std::string> add_link_card(BoardView& view, const std::string& address, float x,
                                         float y);
std::optional<std::string> add_file_card(BoardView& view, const std::string& path, float x, float y,
                                         float width, float height);
std::optional<std::string> add_board_node(BoardView& view, BoardNode card);
// A group around the selected cards, 30 units out, or 600 × 400 centred on (x, y); lowest in
// the drawing order, with its label opened for editing.
std::optional<std::string> add_group(BoardView& view, float x, float y);
// The card a text or group tool gesture from start to end makes; small gestures count as clicks.
void place_drawn_card(BoardView& view, BoardTool tool, Point start, Point end);

void delete_selection(BoardView& view);
void set_selection_color(BoardView& view, const std::optional<std::string>& color);
void send_selection_back(BoardView& view);
void bring_selection_front(BoardView& view);
void set_arrow_style(BoardView& view, const std::string& arrow_id, std::string_view name,
                     const std::optional<std::string>& value);
void set_arrow_ends(BoardView& view, const std::string& arrow_id, bool from_arrowhead,
                    bool to_arrowhead);

// The arrow-key nudge of the move set (not rounded).
void move_selection(BoardView& view, float dx, float dy);
// Starts a move drag of the move set at a world point.
void begin_move_drag(BoardView& view, Point start);
// A running move drag: every moving card at its start position plus the way moved, rounded;
// the drag's frames make one undo step.
void drag_move_to(BoardView& view, Point point);

}  // namespace tavrik
