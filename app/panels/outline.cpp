#include "app/panels/outline.h"

#include <algorithm>

#include "app/record/app.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

const std::vector<OutlineEntry>& outline_of(App& app, OutlineCache& cache, std::size_t note_index) {
    static const std::vector<OutlineEntry> kNone;
    if (note_index >= app.notes.size()) return kNone;
    OpenNote& note = app.notes[note_index];
    if (cache.entries && cache.tab == note.tab_id && cache.edit_version == note.edit_version()) return *cache.entries;
    std::vector<OutlineEntry> entries;
    const Rope& rope = note.editor.doc.rope();
    const ParsedLines& parsed = *note.editor.parsed_lines;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (parsed[i].kind != LineKind::Heading) continue;
        const std::string line = rope.line(LineIdx(i));
        std::string_view title = mdtext::trim_white(line);
        while (!title.empty() && title.front() == '#') title.remove_prefix(1);
        entries.push_back({std::string(mdtext::trim_white(title)), i, std::clamp<std::uint8_t>(parsed[i].level, 1, 6)});
    }
    cache.entries = std::move(entries);
    cache.tab = note.tab_id;
    cache.edit_version = note.edit_version();
    return *cache.entries;
}

std::optional<std::size_t> current_heading(const std::vector<OutlineEntry>& entries, std::size_t caret_line) {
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

}  // namespace tavrik
