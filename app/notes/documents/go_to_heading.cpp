#include "app/notes/documents/go_to_heading.h"

#include <string>

#include "app/process/record/app.h"
#include "shared/ascii_trim.h"
#include "shared/text_case.h"

namespace tavrik {
namespace {

std::string heading_key(std::string_view text) {
    std::string key = lower_text(trim_blanks_and_breaks(text));
    for (char& c : key)
        if (c == '-') c = ' ';
    return key;
}

// The heading of a line opening with one to six "#" and a space.
std::optional<std::string_view> heading_of_line(std::string_view line) {
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes == 0 || hashes > 6 || hashes >= line.size() || line[hashes] != ' ') return std::nullopt;
    return line.substr(hashes + 1);
}

}  // namespace

void go_to_heading(App& app, std::size_t note, std::string_view heading, double now) {
    if (note >= app.notes.size()) return;
    OpenNote& open = app.notes[note];
    const std::string wanted = heading_key(heading);
    const Rope& rope = open.editor.doc.rope();
    for (std::size_t i = 0; i < rope.len_lines(); ++i) {
        const LineIdx line{i};
        const std::string text = rope.line(line);
        std::optional<std::string_view> found = heading_of_line(text);
        if (!found || heading_key(*found) != wanted) continue;
        open.editor.doc.set_selection(Selection::caret(rope.line_to_char(line)));
        open.editor.reveal_request = true;
        open.editor.reveal_at_top = true;
        app.focus_editor_request = true;
        return;
    }
    set_status(app, "\u201c" + open.title + "\u201d has no heading \u201c" + std::string(heading) + "\u201d", now);
}

}  // namespace tavrik
