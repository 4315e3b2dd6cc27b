#pragma once
// Board text on the clipboard: the selected cards and the arrows between them as a JSON
// Canvas text; pasting places a copied board with fresh ids, or makes a link or text card.

#include <optional>
#include <string>

#include "editor/board/board_view.h"

namespace tavrik {

// The selected cards, in board order, and every arrow with both ends among them, selected or
// not; none when no card is selected.
std::optional<std::string> copy_selection(const BoardView& view);

// A board text with cards is centred on (x, y) with fresh ids, its arrows re-pointed at the
// new cards (an arrow whose end card was not copied is left out) and all of it selected.
// One word beginning with "http://" or "https://" makes a link card; anything else a text card,
// selected but not being edited.
void paste_board_text(BoardView& view, const std::string& text, float x, float y);

// Copies the selected cards and pastes them 30 units right of and below themselves.
void duplicate_selection(BoardView& view);

}  // namespace tavrik
