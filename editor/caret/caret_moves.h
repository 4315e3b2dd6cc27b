#pragma once
// Where the carets go for Up, Down, Page Up, Page Down, Home, End and the word keys, and how
// a list of new positions is put into the selections.

#include <optional>
#include <vector>

#include "core/document/document.h"
#include "editor/caret/hidden_tags.h"

namespace tavrik {

struct NoteEditor;
struct NoteEditorContext;
class LineLayout;

struct VerticalTarget {
    CharIdx position;
    float goal_x = 0.0f;
};

// Targets are taken in selection order; selections past the list keep their place.
void place_carets_with_goal(Document& doc, bool extend, const std::vector<VerticalTarget>& targets);
void place_carets(Document& doc, bool extend, const std::vector<CharIdx>& targets);
// A target without a position falls back on the raw word boundary from the head.
void step_carets(Document& doc, bool extend, const std::vector<std::optional<CharIdx>>& targets,
                 bool forward);

// Heads before `body` go to it, and their anchors too unless extending.
void keep_carets_from(Document& doc, CharIdx body, bool extend);

// One visual row up or down from a position, keeping the goal x (the caret's own when none).
VerticalTarget row_step(const NoteEditor& editor, LineLayout& layout, CharIdx position,
                        std::optional<float> goal_x, bool up);
std::vector<VerticalTarget> vertical_targets(const NoteEditor& editor, LineLayout& layout,
                                             std::size_t rows, bool up);
// Rows a page moves: max(1, floor(view height / (font size * 1.65)) - 2).
std::size_t page_rows(float view_height, float font_size);

CharIdx visual_row_edge(const NoteEditor& editor, LineLayout& layout, CharIdx position, bool end);
std::vector<CharIdx> row_edge_targets(const NoteEditor& editor, LineLayout& layout, bool end);

// The line's word boundary as the formatted line shows it (hidden tags left out); none when
// formatting is off, on a table line, on a line without tags, or at the line's last (forward)
// or first (backward) visible boundary.
std::optional<CharIdx> visible_word_step(const NoteEditor& editor, CharIdx position, bool forward);
std::vector<std::optional<CharIdx>> word_targets(const NoteEditor& editor, bool forward);

CharIdx snap_past_hidden_tags(const Document& doc, CharIdx position, bool forward);
std::vector<Selection> snap_selections(const NoteEditor& editor, bool forward);

enum class WordDeleteMark : std::uint8_t { Keep, Found };
struct WordDeleteTarget {
    WordDeleteMark mark = WordDeleteMark::Keep;
    CharIdx anchor;
    CharIdx head;
};
std::vector<WordDeleteTarget> word_delete_targets(const NoteEditor& editor, bool forward);
std::vector<Selection> word_delete_selections(const std::vector<Selection>& selections,
                                              const std::vector<WordDeleteTarget>& targets,
                                              bool forward, const Rope& text);

// Each selection widened to its whole lines with their line breaks.
std::vector<Selection> whole_line_selections(const Document& doc);

}  // namespace tavrik
