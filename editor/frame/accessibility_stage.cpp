// Stage 24. Accessibility (only while the toolkit builds a tree): a selection set by assistive
// software on the editor's node, then the visible text as runs with the primary selection
// (editor/access).

#include "core/document/edit_text.h"
#include "editor/access/access_runs.h"
#include "editor/frame/frame_stages.h"
#include "shared/utf8.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

namespace {

AccessCaret caret_of(const Rope& rope, CharIdx at) {
    const LineIdx line = rope.char_to_line(at);
    return {line.value, at - rope.line_to_char(line)};
}

}  // namespace

void accessibility_stage(EditorFrame& f) {
    GuiContext& g = gui();
    AccessTree& tree = g.access_tree();
    if (!tree.active()) return;
    NoteEditor& e = f.editor;
    const std::vector<AccessLine> lines = access_lines(f.rows, f.column.left);
    const Rope& rope = e.doc.rope();

    for (const AccessRequest& r : tree.requests()) {
        if (r.target != f.ids.text || r.action != AccessActionSetSelection || !r.selection) continue;
        const auto anchor = access_position_to_char(rope, f.ids.text, lines, r.selection->anchor);
        const auto focus = access_position_to_char(rope, f.ids.text, lines, r.selection->focus);
        if (anchor && focus) {
            e.doc.set_selection(Selection{*anchor, *focus, std::nullopt});
            g.request_repaint();
        }
        break;
    }

    const Selection s = e.doc.primary_selection();
    build_access_nodes(tree, f.ids.text, lines, caret_of(rope, s.anchor), caret_of(rope, s.head));
}

}  // namespace tavrik
