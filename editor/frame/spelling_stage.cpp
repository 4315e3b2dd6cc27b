// Stage 21. Spelling: the visible lines of a writable note (of a long line, the stretch laid
// out) are checked when the params hold a speller (editor/spelling), and their misspelt words kept as note positions for painting and
// the context menu; while the speller still works on words, another frame is asked for.
// Without a speller the map is emptied.

#include "editor/frame/frame_stages.h"
#include "editor/layout/layout_blocks.h"
#include "editor/spelling/spell_pass.h"
#include "editor/timing/edit_span.h"
#include "editor/view/placed_walk.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

namespace {

// The bytes of a visible line that the layout shows: a long line only the stretch that holds
// the primary caret (the first one when the caret is elsewhere).
SpellSpan laid_out_span(const NoteEditor& e, const Rope& rope, LineIdx line) {
    if (line.value >= rope.len_lines()) return SpellSpan{line};
    const std::size_t start = rope.line_to_byte(line).value;
    const std::size_t end =
        line.value + 1 < rope.len_lines() ? rope.line_to_byte(LineIdx(line.value + 1)).value : rope.len_bytes().value;
    // The line's bytes without its break, as the layout counts them.
    const std::size_t length = end - start - (line.value + 1 < rope.len_lines() ? 1 : 0);
    if (length <= note_layout::kLaidOutStretchBytes) return SpellSpan{line};
    std::size_t caret = 0;
    const CharIdx head = e.doc.primary_selection().head;
    if (rope.char_to_line(head) == line) caret = std::min(rope.char_to_byte(head).value - start, length - 1);
    const std::size_t from = caret / note_layout::kLaidOutStretchBytes * note_layout::kLaidOutStretchBytes;
    return SpellSpan{line, from, from + note_layout::kLaidOutStretchBytes};
}

}  // namespace

void spelling_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    e.misspelling_map.clear();
    if (!f.params.speller || !f.writable || !e.parsed_lines) return;
    EditSpan span("editor: spelling");
    const Rope& rope = e.doc.rope();
    std::vector<SpellSpan> visible;
    walk_placed_lines(f.rows, 0.0f, [&](const VisitedLine& v) {
        visible.push_back(laid_out_span(e, rope, LineIdx(v.placed->line)));
        return false;
    });
    spell_check_spans(e.spell_cache, *f.params.speller, rope, *e.parsed_lines, visible);
    if (std::optional<double> again = f.params.speller->repaint_delay()) gui().request_repaint_after(*again);
    for (const SpellSpan& span : visible) {
        const LineIdx line = span.line;
        if (line.value >= rope.len_lines()) continue;
        auto it = e.spell_cache.lines.find(line.value);
        if (it == e.spell_cache.lines.end() || it->second.misspelt.empty()) continue;
        if (it->second.hash != spell_text_of(rope, span).hash) continue;
        const CharIdx start = rope.line_to_char(line);
        auto& ranges = e.misspelling_map[line];
        for (const SpellRange& r : it->second.misspelt)
            ranges.emplace_back(start + static_cast<std::size_t>(r.start), start + static_cast<std::size_t>(r.end));
    }
}

}  // namespace tavrik
