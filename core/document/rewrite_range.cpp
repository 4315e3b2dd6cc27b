#include "core/document/rewrite_range.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "core/document/edit_text.h"

namespace tavrik {

void rewrite_range(Document& doc, CharIdx start, CharIdx end, std::string_view text,
                   StepKind kind, const CaretRule& caret) {
    assert(start <= end && end <= doc.len_chars());
    const std::u32string old_chars = to_u32(doc.rope().slice(start, end));
    // Line breaks as the note writes them, so a rewrite of a "\r\n" note keeps its endings.
    const std::u32string new_chars = to_u32(normalize_newlines(doc, text));

    std::size_t p = 0;
    const std::size_t limit = std::min(old_chars.size(), new_chars.size());
    while (p < limit && old_chars[p] == new_chars[p]) ++p;
    if (p == old_chars.size() && p == new_chars.size()) {
        doc.set_join_next_edit(false);  // consumed by this transaction, which records nothing
        doc.set_selections({Selection::caret(caret(doc.rope()))}, 0);
        return;
    }
    std::size_t s = 0;
    while (s < limit - p && old_chars[old_chars.size() - 1 - s] == new_chars[new_chars.size() - 1 - s])
        ++s;

    TextChange change{to_utf8(std::u32string_view(new_chars).substr(p, new_chars.size() - s - p)),
                      start + p, end - s};
    // The caret rule reads the changed text; a rope copy shares all but the edited path.
    Rope after = doc.rope();
    after.remove(change.from, change.to);
    after.insert(change.from, change.text);
    const CharIdx at = caret(after);
    doc.apply_edit({std::move(change)}, {Selection::caret(at)}, kind);
}

}  // namespace tavrik
