#pragma once
// In-place table editing as the user sees it: keys that move between cells, add and remove
// rows and delete inside a cell; Cut; and pasting a block of tab-separated lines over cells.
// Each acts only while the note has one selection whose head stands in a table cell.

#include <optional>
#include <string>
#include <string_view>

#include "editor/table/table_model.h"
#include "ui/kit/gui/key.h"

namespace tavrik {

// The table branch of the key handling: true when the key was handled here, false to pass it
// on to the general key map.
bool table_key(TableContext& ctx, Key key, Modifiers modifiers);

// Cut with the head in a table cell; the text for the clipboard, or none when nothing was
// copied. A selection reaching outside the table is cut as ordinary text.
std::optional<std::string> table_cut(TableContext& ctx);

// Puts the lines of `text` and their tab-separated fields into the cells from the caret's cell
// on, growing the table as needed. False when the head is in no table cell.
bool table_block_paste(TableContext& ctx, std::string_view text);

}  // namespace tavrik
