#pragma once
// Painting the visible part of a note: backgrounds or the line-number gutter, other people's
// and the user's selections, find matches, the blocks with their fold chevrons, spelling
// underlines and embedded notes, table scrollbars and handles; then, above them, other people's
// carets, the user's carets with their blink and the input method's composition.

#include <cstdint>
#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/layout/laid_line.h"
#include "editor/model/note_editor.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

struct NotePaint {
    const NoteEditor& editor;
    const std::vector<note_layout::PlacedLine>& rows;  // y in screen points
    const Theme& theme;
    FontRegistry* fonts = nullptr;
    ImRect rect;
    float column_left = 0.0f;   // L
    float column_width = 0.0f;  // W
    bool writable = true;
    bool focused = false;
    double now = 0.0;
    bool caret_blink = true;
    std::optional<ImVec2> pointer;  // while over the editor
    std::optional<std::uint64_t> table_drag;  // the table whose scrollbar thumb is dragged
};

struct PaintRequests {
    std::optional<double> repaint_after;
    std::optional<ImVec2> ime_at;  // the caret's place for the input method

    void repaint(double seconds) {
        if (!repaint_after || seconds < *repaint_after) repaint_after = seconds;
    }
};

PaintRequests paint_note_body(ImDrawList* painter, const NotePaint& in);
PaintRequests paint_carets(ImDrawList* painter, const NotePaint& in);

// Where a character of the note lies in a visible row: its caret rectangle in screen points.
struct CharPlace {
    std::size_t row = 0;  // index into the visible rows
    ImRect caret;
    float ascent_bottom = 0.0f;  // line top + min(ascent, row height)
    bool wide_table = false;
};
std::optional<CharPlace> place_of_char(const NotePaint& in, CharIdx position);

// Fold state of a line for the painter: 0 heads an open region, 1 a folded one, 2 none.
std::uint8_t fold_state_of(const NoteEditor& editor, std::uint64_t line);

// The zigzag under a misspelt word: points every 2.5 points from x0, alternating 1.2 below and
// above the base line.
std::vector<ImVec2> zigzag_points(float x0, float x1, float base_y);

}  // namespace tavrik
