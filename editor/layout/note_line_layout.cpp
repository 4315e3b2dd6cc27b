#include "editor/layout/note_line_layout.h"

#include "editor/layout/layout_note.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/text/galley_cache.h"

namespace tavrik::note_layout {

NoteLineLayout::NoteLineLayout(LayoutContext ctx) : ctx_(ctx) {
    ctx_.tables = &tables_;
    if (!ctx_.galleys) {
        const GuiGalleys g = gui_galleys(ctx_.fonts);
        ctx_.galleys = g.cache;
        ctx_.galley_pass = g.pass;
    }
}

std::shared_ptr<const LaidLine> NoteLineLayout::lay_out(const NoteEditor& editor, LineIdx line) {
    note_layout::LineLayout laid = layout_note(editor, ctx_, line);
    std::shared_ptr<LaidLine> out = laid_line_of(*laid.shaped);
    // Caret stops at their drawn x, so Up and Down keep a column across lines indented apart
    // (list items at their depths, the lines under their text).
    for (LaidRow& row : out->rows)
        for (float& x : row.caret_x) x += laid.indent;
    out->source_to_shown = std::move(laid.source_to_shown);
    out->shown_to_source = std::move(laid.shown_to_source);
    return out;
}

}  // namespace tavrik::note_layout
