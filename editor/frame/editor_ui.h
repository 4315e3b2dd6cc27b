#pragma once
// The note editor's frame pass: called once per frame for every visible note tab (and in
// compact mode for a board's text cards). It reads the frame's input, changes the note, lays
// out and paints the visible part, shows the popups and returns what the application must act
// on. It never changes the params.

#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include "editor/frame/editor_response.h"
#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"
#include "editor/model/note_editor.h"
#include "editor/view/text_column.h"

namespace tavrik {

// `rect` is the editor's rectangle in screen points inside the current toolkit region. The
// params' theme and fonts must be set.
EditorResponse editor_ui(NoteEditor& editor, const ImRect& rect, const EditorParams& params);

// The frame's text column in the rectangle.
TextColumnGeometry frame_text_column(const NoteEditor& editor, const ImRect& rect, const EditorParams& params);

// What the frame's layout is given; it points into the editor and the params.
note_layout::LayoutContext frame_layout_context(const NoteEditor& editor, const EditorParams& params,
                                                const TextColumnGeometry& column);

// The blocks that fill the rectangle from the scroll anchor down, with their tops in screen
// points.
std::vector<note_layout::PlacedLine> lay_out_visible_rows(const NoteEditor& editor,
                                                          const note_layout::LayoutContext& ctx,
                                                          const ImRect& rect);

}  // namespace tavrik
