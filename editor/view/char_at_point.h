#pragma once
// The character of the note under a point of the laid-out view: the nearest character of the
// nearest row, through column blocks, hidden markup and table cells.

#include <vector>

#include "editor/layout/laid_line.h"
#include "editor/model/note_editor.h"

namespace tavrik {

// `column_left` is L; the point is in the coordinates of the placed lines' y values.
CharIdx char_at_point(const NoteEditor& editor, const std::vector<note_layout::PlacedLine>& lines,
                      float column_left, float x, float y);

}  // namespace tavrik
