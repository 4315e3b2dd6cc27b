// Stage 21. Spelling: the visible lines of a writable note are checked when the params hold a
// speller (editor/spelling), and their misspelt words kept as note positions for painting and
// the context menu; while the speller still works on words, another frame is asked for.
// Without a speller the map is emptied.

#include "core/document/edit_text.h"
#include "editor/frame/frame_stages.h"
#include "editor/spelling/spell_pass.h"
#include "editor/timing/edit_span.h"
#include "editor/view/placed_walk.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

void spelling_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    e.misspelling_map.clear();
    if (!f.params.speller || !f.writable || !e.parsed_lines) return;
    EditSpan span("editor: spelling");
    std::vector<LineIdx> visible;
    walk_placed_lines(f.rows, 0.0f, [&](const VisitedLine& v) {
        visible.push_back(LineIdx(v.placed->line));
        return false;
    });
    const Rope& rope = e.doc.rope();
    spell_check_visible(e.spell_cache, *f.params.speller, rope, *e.parsed_lines, visible);
    if (std::optional<double> again = f.params.speller->repaint_delay()) gui().request_repaint_after(*again);
    for (LineIdx line : visible) {
        if (line.value >= rope.len_lines()) continue;
        auto it = e.spell_cache.lines.find(line.value);
        if (it == e.spell_cache.lines.end() || it->second.misspelt.empty()) continue;
        if (it->second.hash != spell_line_hash(line_text(rope, line))) continue;
        const CharIdx start = rope.line_to_char(line);
        auto& ranges = e.misspelling_map[line];
        for (const SpellRange& r : it->second.misspelt)
            ranges.emplace_back(start + static_cast<std::size_t>(r.start), start + static_cast<std::size_t>(r.end));
    }
}

}  // namespace tavrik
