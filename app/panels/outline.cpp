#include "app/panels/outline.h"

#include <algorithm>

#include "app/process/record/app.h"
#include "app/notes/note_ops/path_lists.h"
#include "editor/queries/note_queries.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/shell/panels/outline_panel.h"

#include <imgui.h>

namespace tavrik {

const std::vector<OutlineHeading>& outline_of(App& app, OutlineCache& cache, std::size_t note_index) {
    static const std::vector<OutlineHeading> kNone;
    if (note_index >= app.notes.size()) return kNone;
    OpenNote& note = app.notes[note_index];
    if (cache.entries && cache.tab == note.tab_id && cache.edit_version == note.edit_version()) return *cache.entries;
    const ParsedLines& parsed = *note.editor.parsed_lines;
    std::vector<OutlineHeading> entries =
        outline_titles(note.editor.doc.rope(), parsed, outline_headings(parsed, 0, parsed));
    cache.entries = std::move(entries);
    cache.tab = note.tab_id;
    cache.edit_version = note.edit_version();
    return *cache.entries;
}

std::optional<std::size_t> current_heading(const std::vector<OutlineHeading>& entries, std::size_t caret_line) {
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (caret_line >= 1 && entries[i].line <= caret_line - 1) current = i;
    }
    return current;
}

void go_to_outline_line(App& app, std::size_t note_index, std::size_t line) {
    if (note_index >= app.notes.size()) return;
    OpenNote& note = app.notes[note_index];
    const Rope& rope = note.editor.doc.rope();
    const std::size_t lines = rope.len_lines();
    CharIdx at = line < lines ? note.editor.doc.line_start(LineIdx(line)) : note.editor.doc.len_chars();
    at = std::min(at, note.editor.doc.len_chars());
    note.editor.doc.set_selection(Selection::caret(at));
    note.editor.reveal_request = true;
    app.focus_editor_request = true;
}

void outline_side_panel(App& app, const ImRect& region, std::size_t note_index) {
    if (note_index >= app.notes.size()) return;
    const KitContext kit{app.theme, app.face};
    const std::vector<OutlineHeading> entries = outline_of(app, app.vault_state.outline, note_index);
    const std::size_t caret_line = caret_line_column(app.notes[note_index].editor.doc).first;
    const std::optional<std::size_t> current = current_heading(entries, caret_line);
    std::optional<std::size_t> clicked;
    scroll_panel(region, make_id("outline-scroll"), 0.0f, [&] { outline_panel(kit, entries, current, clicked); });
    if (clicked) go_to_outline_line(app, note_index, *clicked);
}

}  // namespace tavrik
