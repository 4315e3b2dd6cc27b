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

// Whether edit `x` lies in front of change `c` (same text): an insertion where `c` begins
// goes in front of it.
bool in_front(const TextChange& x, const TextChange& c) { return x.to <= c.from; }

// Moves each change past the ones in `list` that lie in front of it.
void shift_past(std::vector<TextChange>& changes, const std::vector<TextChange>& list, bool list_first) {
    for (auto& c : changes) {
        std::ptrdiff_t shift = 0;
        for (const auto& other : list)
            if (list_first ? in_front(other, c) : (other.to <= c.from && !in_front(c, other)))
                shift += change_shift(other);
        c.from = CharIdx(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.from.value) + shift));
        c.to = CharIdx(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.to.value) + shift));
    }
}

// Moves the redo steps past edits `x` (positions in the current text), next redo first; an
// insertion where a step's change begins goes in front of it. False when an edit overlaps a
// step's change: that step could no longer be redone as it was made.
bool rebase_redo(std::vector<UndoStep>& redo, std::vector<TextChange> x) {
    for (auto step = redo.rbegin(); step != redo.rend(); ++step) {
        step->before = carry_selections(step->before, x);
        for (auto& txn : step->txns) {
            for (const auto& c : txn.changes)
                for (const auto& e : x)
                    if (!in_front(e, c) && !in_front(c, e)) return false;
            std::vector<TextChange> after = x;  // the edits in the text the transaction leaves
            shift_past(after, txn.changes, false);
            shift_past(txn.changes, x, true);
            shift_past(txn.inverse, after, true);
            x = std::move(after);
        }
        step->after = carry_selections(step->after, x);
    }
    return true;
}

}  // namespace

Result<void> Document::apply_remote_edits(const std::vector<RemoteEdit>& edits,
                                          StepOverlap overlap) {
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

    // The text each change replaces, for the steps it may join.
    std::vector<std::string> replaced;
    if (overlap == StepOverlap::inside)
        for (const auto& c : changes) replaced.push_back(rope_.slice(c.from, c.to));

    // A peer's edit empties the redo stack; the application's own stamp keeps the steps it
    // leaves alone.
    if (overlap == StepOverlap::outside || !rebase_redo(redo_stack_, changes)) redo_stack_.clear();
    selections_ = carry_selections(selections_, changes);
    apply_changes(changes);
    merge_selections();
    join_next_edit_ = false;

    // Rebase the user's own steps onto the new text, newest first. `x` holds the remote changes
    // in the text each step's transactions left behind; when they may join a step, `x_old`
    // holds the text each one replaced there.
    std::vector<TextChange> x = std::move(changes);
    std::vector<std::string> x_old = std::move(replaced);
    bool joined = false;
    for (std::size_t i = undo_stack_.size(); i-- > 0;) {
        UndoStep& step = undo_stack_[i];
        step.after = carry_selections(step.after, x);
        for (auto txn = step.txns.rbegin(); txn != step.txns.rend(); ++txn) {
            std::vector<TextChange>& inverse = txn->inverse;
            // Components of remote and inverse changes that meet: x is node k, v node x.size() + j.
            std::vector<std::size_t> group(x.size() + inverse.size());
            for (std::size_t n = 0; n < group.size(); ++n) group[n] = n;
            const auto root = [&](std::size_t n) {
                while (group[n] != n) n = group[n] = group[group[n]];
                return n;
            };
            std::vector<bool> x_joins(x.size(), false);
            for (std::size_t k = 0; k < x.size(); ++k) {
                for (std::size_t j = 0; j < inverse.size(); ++j) {
                    const TextChange& v = inverse[j];
                    // `inside`: an insertion at the start joins a change beginning there too.
                    const bool meets =
                        collides(x[k], v) || (overlap == StepOverlap::inside && x[k].from == CharIdx(0) &&
                                              x[k].is_insertion() && v.from == CharIdx(0));
                    if (!meets) continue;
                    if (overlap == StepOverlap::outside) {
                        // This step and every older one can no longer be undone on the new text.
                        undo_stack_.erase(undo_stack_.begin(),
                                          undo_stack_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                        undo_bytes_ = 0;
                        for (const auto& kept : undo_stack_) undo_bytes_ += change_text_bytes(kept);
                        return {};
                    }
                    x_joins[k] = true;
                    group[root(k)] = root(x.size() + j);
                }
            }

            std::vector<TextChange> next_x;
            std::vector<std::string> next_old;
            next_x.reserve(x.size());
            for (std::size_t k = 0; k < x.size(); ++k) {
                if (x_joins[k]) continue;
                auto [from, to] = map_range_through_changes(x[k].from, x[k].to, inverse);
                next_x.push_back(TextChange{x[k].text, from, to});
                if (!x_old.empty()) next_old.push_back(std::move(x_old[k]));
            }

            // A joining remote change and the inverse changes it meets become one inverse change
            // over their whole range: undoing puts back the text from before the transaction,
            // the step's own changes taken back and the remote ones gone with them.
            std::vector<TextChange> moved;
            moved.reserve(inverse.size());
            std::vector<bool> v_done(inverse.size(), false);
            for (std::size_t j = 0; j < inverse.size(); ++j) {
                if (v_done[j]) continue;
                const std::size_t r = root(x.size() + j);
                std::vector<std::size_t> xs;
                for (std::size_t k = 0; k < x.size(); ++k)
                    if (x_joins[k] && root(k) == r) xs.push_back(k);
                if (xs.empty()) {
                    TextChange& v = inverse[j];
                    if (v.is_insertion()) {
                        v.from = v.to = carry_start(v.from, x);
                    } else {
                        v.from = carry_start(v.from, x);
                        v.to = carry_end(v.to, x);
                    }
                    moved.push_back(std::move(v));
                    continue;
                }
                std::vector<std::size_t> vs;
                for (std::size_t m = j; m < inverse.size(); ++m)
                    if (root(x.size() + m) == r) vs.push_back(m);
                CharIdx from = std::min(x[xs.front()].from, inverse[vs.front()].from);
                CharIdx to = CharIdx(0);
                for (std::size_t k : xs) to = std::max(to, x[k].to);
                for (std::size_t m : vs) to = std::max(to, inverse[m].to);
                // The text before the transaction: the inverse texts, and between them the text
                // the remote changes replaced, which the transaction left as it found it.
                std::string text;
                const auto fill = [&](CharIdx a, CharIdx b) {
                    for (std::size_t k : xs) {
                        const CharIdx lo = std::max(a, x[k].from);
                        const CharIdx hi = std::min(b, x[k].to);
                        if (lo >= hi) continue;
                        const std::string& old = x_old[k];
                        const std::size_t first = utf8_byte_of_char(old, lo.value - x[k].from.value);
                        const std::size_t last = utf8_byte_of_char(old, hi.value - x[k].from.value);
                        text.append(old, first, last - first);
                    }
                };
                CharIdx pos = from;
                for (std::size_t m : vs) {
                    fill(pos, inverse[m].from);
                    text += inverse[m].text;
                    pos = std::max(pos, inverse[m].to);
                    v_done[m] = true;
                }
                fill(pos, to);
                std::ptrdiff_t before = 0;
                std::ptrdiff_t within = 0;
                for (std::size_t k = 0; k < x.size(); ++k) {
                    if (x_joins[k] && root(k) == r) {
                        within += change_shift(x[k]);
                    } else if (x[k].to <= from) {
                        before += change_shift(x[k]);
                    }
                }
                const CharIdx new_from = CharIdx(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from.value) + before));
                const CharIdx new_to = CharIdx(static_cast<std::size_t>(
                    static_cast<std::ptrdiff_t>(new_from.value) + static_cast<std::ptrdiff_t>(to.value - from.value) + within));
                moved.push_back(TextChange{std::move(text), new_from, new_to});
                joined = true;
            }
            std::stable_sort(moved.begin(), moved.end(), [](const TextChange& a, const TextChange& b) {
                if (a.from != b.from) return a.from < b.from;
                return a.to < b.to;
            });
            inverse = std::move(moved);
            x = std::move(next_x);
            x_old = std::move(next_old);
        }
        step.before = carry_selections(step.before, x);
    }
    if (joined) {
        undo_bytes_ = 0;
        for (const auto& kept : undo_stack_) undo_bytes_ += change_text_bytes(kept);
    }
    return {};
}

}  // namespace tavrik
