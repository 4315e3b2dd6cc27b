#include "core/document/rewrite_range.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "core/document/edit_text.h"

namespace tavrik {

namespace {

std::string without_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

void rewrite_range(Document& doc, CharIdx start, CharIdx end, std::string_view text,
                   StepKind kind, const CaretRule& caret) {
    assert(start <= end && end <= doc.len_chars());
    const std::u32string old_chars = to_u32(doc.rope().slice(start, end));
    const std::u32string new_chars = to_u32(without_crlf(text));

    std::size_t p = 0;
    const std::size_t limit = std::min(old_chars.size(), new_chars.size());
    while (p < limit && old_chars[p] == new_chars[p]) ++p;
    if (p == old_chars.size() && p == new_chars.size()) {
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
