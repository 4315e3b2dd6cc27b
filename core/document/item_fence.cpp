#include "core/document/item_fence.h"

#include <string>

#include "core/document/edit_text.h"
#include "core/document/line_prefix.h"
#include "core/document/rewrite_range.h"
#include "shared/utf8.h"

namespace tavrik {

bool open_fence_in_item(Document& doc) {
    if (doc.selections().size() != 1 || !doc.primary_selection().is_empty()) return false;
    const Rope& rope = doc.rope();
    const CharIdx caret = doc.primary_selection().head;
    const LineIdx line = rope.char_to_line(caret);
    if (line.value == 0 || caret != doc.line_content_end(line)) return false;
    const std::string text = line_text(rope, line);
    const LinePrefix p = line_prefix(text);
    if (!p.list || p.quote_depth > 0) return false;
    const std::size_t body_byte = utf8_byte_of_char(text, p.body_start());
    const std::string_view body = std::string_view(text).substr(body_byte);
    if (body != "```" && body != "~~~") return false;

    const std::string above = line_text(rope, line - 1);
    const LinePrefix q = line_prefix(above);
    if (!q.list || q.quote_depth > 0) return false;
    const std::size_t marker_start_byte = utf8_byte_of_char(above, q.list->marker_start);
    std::string indent = above.substr(0, marker_start_byte);
    if (indent != text.substr(0, utf8_byte_of_char(text, p.list->marker_start))) return false;
    // The fence stands where the item's text starts: its indentation, then a blank for every
    // character of its marker (a task box is not part of where the text starts).
    indent.append(q.list->marker_end - q.list->marker_start, ' ');
    const CharIdx start = doc.line_start(line);
    const std::size_t new_len = utf8_char_count(indent) + 3;
    rewrite_range(doc, start, caret, indent + std::string(body), StepKind::insert,
                  [&](const Rope&) { return start + new_len; });
    return true;
}

}  // namespace tavrik
