#pragma once
// The stages of the frame pass that live in files of their own, in the order editor_ui calls
// them. Each takes the frame record; see editor_ui.cpp for the whole order.

#include "editor/frame/editor_frame.h"

namespace tavrik {

void table_tidy_trigger(EditorFrame& f);         // 10
void scroll_input_stage(EditorFrame& f);         // 11: wheel and wide tables
void scrollbar_input_stage(EditorFrame& f);      // 11: minimap and scrollbar drags, minimap fade
void pointer_stage(EditorFrame& f);              // 12
void command_queue_stage(EditorFrame& f);        // 13
void keyboard_stage(EditorFrame& f);             // 14
void leave_line_stage(EditorFrame& f);           // 15
void normalise_table_caret(EditorFrame& f);      // 16
void reveal_stage(EditorFrame& f);               // 18
void visible_rows(EditorFrame& f);               // 19
void cursor_stage(EditorFrame& f);               // 20
void spelling_stage(EditorFrame& f);             // 21
void caret_line_column(EditorFrame& f);          // 22
void paint_note(EditorFrame& f);                 // 23
void media_blocks_stage(EditorFrame& f);         // 23: its last step
void pictures_and_formulas_stage(EditorFrame& f);  // after 23's span
void accessibility_stage(EditorFrame& f);        // 24
void paint_caret_layers(EditorFrame& f);         // 25
void popups_stage(EditorFrame& f);               // 26
void link_peek_stage(EditorFrame& f);            // 27
void scrollbar_paint_stage(EditorFrame& f);      // 28
void find_bar_stage(EditorFrame& f);             // 29

// A line's first character and the start of the next line (the text's end after the last).
std::pair<CharIdx, CharIdx> line_span(const Rope& rope, LineIdx line);
// Whether a column group's block spans the height y.
bool column_group_at(const std::vector<note_layout::PlacedLine>& rows, float y);

// What a drag of the application's kinds drops into a note: the text, a second text the editor
// does not use, and whether it stands as a block of its own; none when nothing is dragged.
struct DropText {
    std::string text;
    std::string second;
    bool as_block = false;
};
bool drop_payload_present();
std::optional<DropText> take_drop_text();

}  // namespace tavrik
