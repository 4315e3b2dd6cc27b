#pragma once
// Helpers shared by the Document tests: a hand-moved clock and the edits a user makes.

#include <string>
#include <vector>

#include "core/document/document.h"

namespace tavrik {

// The history's bookkeeping, which only the tests read.
struct DocumentTestAccess {
    static std::size_t undo_bytes(const Document& doc) { return doc.undo_bytes_; }
    static bool joins_next_edit(const Document& doc) { return doc.join_next_edit_; }
};

}  // namespace tavrik

namespace tavrik::test {

struct ManualClock {
    Instant t = Instant{} + std::chrono::hours(1);
    Clock clock() {
        return [this] { return t; };
    }
    void advance(std::chrono::milliseconds ms) { t += ms; }
};

inline Selection sel(std::size_t anchor, std::size_t head) {
    return Selection{CharIdx(anchor), CharIdx(head), std::nullopt};
}
inline Selection caret(std::size_t at) {
    return Selection::caret(CharIdx(at));
}

// Replaces every selection by `text`, carets landing behind it.
inline void type(Document& doc, const std::string& text, StepKind kind = StepKind::insert) {
    std::vector<TextChange> changes;
    for (const auto& s : doc.selections()) changes.push_back(TextChange{text, s.start(), s.end()});
    auto after = carry_selections(doc.selections(), changes);
    doc.apply_edit(std::move(changes), std::move(after), kind);
}

// Backspace at every caret.
inline void backspace(Document& doc) {
    std::vector<TextChange> changes;
    for (const auto& s : doc.selections()) {
        if (s.is_empty() && s.head.value > 0)
            changes.push_back(TextChange{"", s.head - 1, s.head});
        else if (!s.is_empty())
            changes.push_back(TextChange{"", s.start(), s.end()});
    }
    auto after = carry_selections(doc.selections(), changes);
    doc.apply_edit(std::move(changes), std::move(after), StepKind::delete_);
}

inline std::vector<std::pair<std::size_t, std::size_t>> ranges(
    const std::vector<Selection>& selections) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const auto& s : selections) out.emplace_back(s.anchor.value, s.head.value);
    return out;
}

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

}  // namespace tavrik::test
