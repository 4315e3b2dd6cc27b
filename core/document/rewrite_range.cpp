#include "core/document/rewrite_range.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "core/document/edit_text.h"
#include "shared/utf8.h"

namespace tavrik {

void rewrite_range(Document& doc, CharIdx start, CharIdx end, std::string_view text,
                   StepKind kind, const CaretRule& caret) {
    assert(start <= end && end <= doc.len_chars());
    // Common prefix and suffix in bytes, moved back onto character boundaries: equal bytes
    // up to a boundary are equal characters, and no text is copied into UTF-32.
    const std::string old_text = doc.rope().slice(start, end);
    // Line breaks as the note writes them, so a rewrite of a "\r\n" note keeps its endings.
    const std::string new_text = normalize_newlines(doc, text);
    const std::size_t ob = old_text.size(), nb = new_text.size();
    const std::size_t limit = std::min(ob, nb);
    std::size_t p = 0;
    while (p < limit && old_text[p] == new_text[p]) ++p;
    if (p == ob && p == nb) {
        doc.set_join_next_edit(false);  // consumed by this transaction, which records nothing
        doc.set_selections({Selection::caret(caret(doc.rope()))}, 0);
        return;
    }
    while (p > 0 && p < ob && is_utf8_continuation(old_text[p])) --p;
    while (p > 0 && p < nb && is_utf8_continuation(new_text[p])) --p;
    std::size_t s = 0;
    while (s < limit - p && old_text[ob - 1 - s] == new_text[nb - 1 - s]) ++s;
    while (s > 0 && is_utf8_continuation(old_text[ob - s])) --s;

    TextChange change{new_text.substr(p, nb - s - p), start + chars_in_bytes(old_text, p),
                      end - utf8_char_count(std::string_view(old_text).substr(ob - s))};
    // The caret rule reads the changed text; a rope copy shares all but the edited path.
    Rope after = doc.rope();
    after.remove(change.from, change.to);
    after.insert(change.from, change.text);
    const CharIdx at = caret(after);
    doc.apply_edit({std::move(change)}, {Selection::caret(at)}, kind);
}

}  // namespace tavrik
