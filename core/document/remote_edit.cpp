#include "core/document/remote_edit.h"

#include <algorithm>

#include "core/document/document.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

// Whether remote change x and inverse change v of an undo transaction (same text) touch the
// same characters. An insertion only collides when it falls strictly inside the other range.
bool collides(const TextChange& x, const TextChange& v) {
    if (x.is_insertion()) return v.from < x.from && x.from < v.to;
    if (v.is_insertion()) return x.from < v.from && v.from < x.to;
    return v.from < x.to && x.from < v.to;
}

}  // namespace

Result<void> Document::apply_remote_edits(const std::vector<RemoteEdit>& edits,
                                          StartInsertion start) {
    // The batch comes from a peer: check all of it before anything changes.
    std::vector<TextChange> changes;
    for (const auto& e : edits) {
        if (e.from >= e.to && e.text.empty()) continue;
        if (e.from > e.to || e.to > len_chars()) {
            return make_error("a remote edit at " + std::to_string(e.from.value) + ".." +
                              std::to_string(e.to.value) + " lies outside the text of " +
                              std::to_string(len_chars().value) + " characters");
        }
        if (!is_utf8(e.text)) return make_error("a remote edit's text is not UTF-8");
        changes.push_back(TextChange{e.text, e.from, e.to});
    }
    if (changes.empty()) return {};
    std::stable_sort(changes.begin(), changes.end(), [](const TextChange& a, const TextChange& b) {
        if (a.from != b.from) return a.from < b.from;
        return a.to < b.to;
    });
    for (std::size_t i = 1; i < changes.size(); ++i) {
        if (changes[i - 1].to > changes[i].from) return make_error("the remote edits overlap");
    }

    selections_ = carry_selections(selections_, changes);
    apply_changes(changes);
    merge_selections();
    redo_stack_.clear();
    join_next_edit_ = false;

    // Rebase the user's own steps onto the new text, newest first. `x` holds the remote changes
    // in the text each step's transactions left behind.
    std::vector<TextChange> x = std::move(changes);
    for (std::size_t i = undo_stack_.size(); i-- > 0;) {
        UndoStep& step = undo_stack_[i];
        step.after = carry_selections(step.after, x);
        for (auto txn = step.txns.rbegin(); txn != step.txns.rend(); ++txn) {
            bool collision = std::any_of(x.begin(), x.end(), [&](const TextChange& xc) {
                return std::any_of(txn->inverse.begin(), txn->inverse.end(),
                                   [&](const TextChange& v) { return collides(xc, v); });
            });
            if (collision) {
                // This step and every older one can no longer be undone on the new text.
                undo_stack_.erase(undo_stack_.begin(),
                                 undo_stack_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                undo_bytes_ = 0;
                for (const auto& kept : undo_stack_) undo_bytes_ += change_text_bytes(kept);
                return {};
            }
            // `inside`: an insertion at the start joins the inverse change beginning there, so
            // undoing takes it away; the texts before this transaction never held it.
            auto at_start = txn->inverse.end();
            if (start == StartInsertion::inside && !x.empty() && x.front().from == CharIdx(0) &&
                x.front().is_insertion()) {
                at_start = std::find_if(txn->inverse.begin(), txn->inverse.end(),
                                        [](const TextChange& v) { return v.from == CharIdx(0); });
            }
            const bool absorbs = at_start != txn->inverse.end();
            std::vector<TextChange> next_x;
            next_x.reserve(x.size());
            for (std::size_t k = absorbs ? 1 : 0; k < x.size(); ++k) {
                auto [from, to] = map_range_through_changes(x[k].from, x[k].to, txn->inverse);
                next_x.push_back(TextChange{x[k].text, from, to});
            }
            for (auto& v : txn->inverse) {
                if (v.is_insertion()) {
                    v.from = v.to = carry_start(v.from, x);
                } else {
                    v.from = carry_start(v.from, x);
                    v.to = carry_end(v.to, x);
                }
            }
            if (absorbs) at_start->from = CharIdx(0);
            x = std::move(next_x);
        }
        step.before = carry_selections(step.before, x);
    }
    return {};
}

}  // namespace tavrik
