#pragma once
// The editor's line-layout service over the real laid-out lines: caret stops, rows and the
// source/shown maps come from `layout_note`. It keeps the note's measured tables.

#include "editor/layout/layout_context.h"
#include "editor/layout/table_rows.h"
#include "editor/model/line_layout.h"

namespace tavrik::note_layout {

class NoteLineLayout final : public ::tavrik::LineLayout {
public:
    // The context's fonts and theme must outlive this; its table cache is this object's own.
    explicit NoteLineLayout(LayoutContext ctx);
    std::shared_ptr<const LaidLine> lay_out(const NoteEditor& editor, LineIdx line) override;

    LayoutContext& context() { return ctx_; }
    TableLayoutCache& tables() { return tables_; }

private:
    LayoutContext ctx_;
    TableLayoutCache tables_;
};

}  // namespace tavrik::note_layout
