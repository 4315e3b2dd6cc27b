#pragma once
// The laid-out block of one note line as the editor stacks it: the properties summary in
// place of the front matter, nothing for lines folded away, and otherwise the line laid out
// with the style tags it keeps while the caret is on it and a wide table's scroll applied.
// A ::: column block is laid out whole on its opening line, unless a selection touches it.

#include <optional>

#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"
#include "editor/model/note_editor.h"

namespace tavrik::note_layout {

// The start of the body while the front matter shows as its properties summary: none of the
// block's text is on screen then, so no caret goes into it. None while the block shows as
// text, and none when the note has no line after it.
std::optional<CharIdx> body_below_summary(const NoteEditor& editor);

// The line itself when it is shown, else the first shown line after it.
LineIdx first_visible_line(const NoteEditor& editor, LineIdx line);

// The column block holding the line while it shows as columns: live preview is on and no
// selection of the focused editor touches its lines.
const BlockGroup* column_block_at(const NoteEditor& editor, LineIdx line);

// Whether the line is drawn in its live-preview form.
bool line_is_rendered(const NoteEditor& editor, LineIdx line);

LineLayout layout_note(const NoteEditor& editor, const LayoutContext& ctx, LineIdx line);

}  // namespace tavrik::note_layout
