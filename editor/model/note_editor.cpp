#include "editor/model/note_editor.h"

#include <utility>

#include "ui/kit/gui/id.h"

namespace tavrik {

NoteEditor new_note_editor(Document doc, std::uint64_t widget_id) {
    NoteEditor e;
    e.doc = std::move(doc);
    e.widget_id = widget_id == 0 ? 1 : widget_id;
    return e;
}

std::uint64_t note_editor_id(std::uint64_t tab_id) {
    Id id = id_with(make_id("editor"), tab_id);
    return id == 0 ? 1 : id;
}

void push_editor_command(NoteEditor& editor, EditorCommand command) {
    editor.command_queue.push_back(std::move(command));
}

void set_code_language(NoteEditor& editor, std::optional<std::string> language) {
    if (editor.code_language == language) return;
    editor.code_language = std::move(language);
    editor.parse_current = false;
}

void set_remote_carets(NoteEditor& editor, std::vector<RemoteCaret> carets) {
    if (editor.remote_carets == carets) return;
    editor.remote_carets = std::move(carets);
}

bool line_shows_formatting(const NoteEditor& editor, LineIdx line) {
    for (const TableRange& t : editor.lists.table_ranges)
        if (t.first <= line && line < t.end) return editor.live_preview;
    LineIdx first = line, last = line;
    for (const DrawnBlock& b : editor.lists.drawn_blocks) {
        if (b.first <= line && line <= b.last) {
            first = b.first;
            last = b.last;
            break;
        }
    }
    if (!editor.live_preview) return false;
    if (!editor.reveal_at_caret || editor.doc.selections().empty()) return true;
    const Rope& r = editor.doc.rope();
    for (const Selection& s : editor.doc.selections()) {
        if (r.char_to_line(s.start()) <= last && r.char_to_line(s.end()) >= first) return false;
    }
    return true;
}

void copy_frame_settings(NoteEditor& editor, const EditorParams& params) {
    editor.live_preview = params.live_preview;
    editor.properties_as_text = params.properties_as_text;
    editor.indent_with_spaces = params.indent_spaces;
    editor.indent_width = params.indent_width;
    editor.body_font_size = params.font_size;
    editor.rule_width = params.rule_width;
}

}  // namespace tavrik
