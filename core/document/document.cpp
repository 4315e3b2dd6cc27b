#include "core/document/document.h"

#include <algorithm>
#include <cassert>

#include "core/document/color_spans.h"
#include "core/markdown/selection_clamp.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

std::size_t saturating_sub(std::size_t a, std::size_t b) {
    return a > b ? a - b : 0;
}

bool same_ranges(const std::vector<Selection>& a, const std::vector<Selection>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const auto& x, const auto& y) { return x.same_range(y); });
}

}  // namespace

std::size_t change_text_bytes(const UndoStep& step) {
    std::size_t n = 0;
    for (const auto& txn : step.txns) n += change_text_bytes(txn);
    return n;
}

Document::Document(std::string_view text)
    : rope_(text),
      selections_{Selection::caret(CharIdx(0))},
      line_ending_(text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n"),
      clock_([] { return std::chrono::steady_clock::now(); }) {}

CharIdx Document::line_start(LineIdx line) const {
    return rope_.line_to_char(line);
}

CharIdx Document::line_content_end(LineIdx line) const {
    CharIdx end = line.value + 1 < rope_.len_lines() ? rope_.line_to_char(LineIdx(line.value + 1))
                                                     : len_chars();
    CharIdx start = line_start(line);
    if (end > start && rope_.char_at(end - 1) == U'\n') --end;
    if (end > start && rope_.char_at(end - 1) == U'\r') --end;
    return end;
}

Selection Document::clamped(Selection s) const {
    s.anchor = std::min(s.anchor, len_chars());
    s.head = std::min(s.head, len_chars());
    return s;
}

void Document::set_selection(Selection selection) {
    selections_ = {clamped(selection)};
    primary_ = 0;
}

void Document::set_selections(std::vector<Selection> selections, std::size_t primary) {
    if (selections.empty()) return;
    primary_ = std::min(primary, selections.size() - 1);
    selections_ = clamp_selections(std::move(selections), rope_);
    merge_selections();
}

void Document::add_selection(Selection selection) {
    selections_.push_back(clamped(selection));
    primary_ = selections_.size() - 1;
    merge_selections();
}

void Document::set_primary_selection(Selection selection) {
    selections_[primary_] = clamped(selection);
    merge_selections();
}

void Document::merge_selections() {
    assert(primary_ < selections_.size());
    CharIdx h = selections_[primary_].head;
    std::vector<Selection> sorted = selections_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Selection& a, const Selection& b) {
        if (a.start() != b.start()) return a.start() < b.start();
        return a.end() < b.end();
    });
    std::vector<Selection> merged;
    merged.reserve(sorted.size());
    std::size_t primary = 0;
    for (const auto& s : sorted) {
        if (!merged.empty()) {
            Selection& r = merged.back();
            bool overlaps = s.start() < r.end();
            bool touches_caret = s.start() == r.end() && (s.is_empty() || r.is_empty());
            if (overlaps || touches_caret) {
                CharIdx start = r.start();
                CharIdx end = std::max(r.end(), s.end());
                r = r.is_backward() ? Selection{end, start, std::nullopt}
                                    : Selection{start, end, std::nullopt};
                if (r.start() <= h && h <= r.end()) primary = merged.size() - 1;
                continue;
            }
        }
        merged.push_back(s);
        if (s.head == h) primary = merged.size() - 1;
    }
    selections_ = std::move(merged);
    primary_ = std::min(primary, selections_.size() - 1);
}

void Document::select_all() {
    set_selection(Selection{CharIdx(0), len_chars(), std::nullopt});
}

void Document::move_cursors(bool forward, bool extend) {
    for (auto& s : selections_) {
        if (extend) {
            s.head = forward ? rope_.next_grapheme_boundary(s.head)
                             : rope_.prev_grapheme_boundary(s.head);
        } else if (!s.is_empty()) {
            s.anchor = s.head = forward ? s.end() : s.start();
        } else {
            s.anchor = s.head = forward ? rope_.next_grapheme_boundary(s.head)
                                        : rope_.prev_grapheme_boundary(s.head);
        }
        s.goal_x.reset();
    }
    merge_selections();
}

std::string Document::selected_text() const {
    std::string out;
    bool first = true;
    for (const auto& s : selections_) {
        if (s.is_empty()) continue;
        if (!first) out += line_ending_;
        out += rope_.slice(s.start(), s.end());
        first = false;
    }
    return out;
}

std::vector<TextChange> Document::apply_changes(const std::vector<TextChange>& changes) {
    std::vector<TextChange> inverse;
    inverse.reserve(changes.size());
    std::ptrdiff_t delta = 0;
    CharIdx prev_end(0);
    for (const auto& c : changes) {
        assert(c.from <= c.to && c.to <= len_chars() && prev_end <= c.from);
        prev_end = c.to;
        std::size_t from =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.from.value) + delta);
        inverse.push_back(TextChange{rope_.slice(c.from, c.to), CharIdx(from),
                                     CharIdx(from + utf8_char_count(c.text))});
        delta += change_shift(c);
    }
    // Last to first, so earlier changes' positions stay valid.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        rope_.remove(it->from, it->to);
        rope_.insert(it->from, it->text);
    }
    ++change_counter_;
    return inverse;
}

void Document::apply_edit(std::vector<TextChange> changes, std::vector<Selection> selections,
                          StepKind kind) {
    bool join_flag = join_next_edit_;
    join_next_edit_ = false;
    if (changes.empty()) return;
    assert(!selections.empty());

    std::vector<Selection> before = selections_;
    std::vector<TextChange> inverse = apply_changes(changes);
    std::vector<UndoTxn> txns;
    txns.push_back(UndoTxn{std::move(changes), std::move(inverse)});

    selections_ = std::move(selections);
    primary_ = std::min(primary_, selections_.size() - 1);

    if (kind != StepKind::other) {
        const auto& removed = txns.front().inverse;
        bool tagged = std::any_of(removed.begin(), removed.end(),
                                  [](const TextChange& c) { return contains_color_tags(c.text); });
        if (tagged || kind == StepKind::delete_) {
            if (auto repair = repair_color_spans(removed, tagged))
                txns.push_back(std::move(*repair));
        }
    }
    merge_selections();
    redo_stack_.clear();

    Instant t = now();
    std::size_t bytes = 0;
    for (const auto& txn : txns) bytes += change_text_bytes(txn);

    UndoStep* last = undo_stack_.empty() ? nullptr : &undo_stack_.back();
    bool joins = false;
    if (last && same_ranges(last->after, before)) {
        auto elapsed = t > last->time ? t - last->time : Instant::duration::zero();
        joins =
            join_flag || (kind != StepKind::other && last->kind == kind && elapsed < kJoinWindow);
    }
    if (joins) {
        for (auto& txn : txns) last->txns.push_back(std::move(txn));
        last->after = selections_;
        last->time = t;
    } else {
        undo_stack_.push_back(UndoStep{std::move(txns), std::move(before), selections_, t, kind});
    }
    undo_bytes_ += bytes;
    trim_undo_history();
}

void trim_undo_steps(std::vector<UndoStep>& steps, std::size_t& bytes) {
    std::size_t drop = 0;
    while (steps.size() - drop > Document::kMaxUndoSteps ||
           (bytes > Document::kMaxUndoBytes && steps.size() - drop > 1)) {
        bytes = saturating_sub(bytes, change_text_bytes(steps[drop]));
        ++drop;
    }
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(drop));
}

void Document::trim_undo_history() {
    trim_undo_steps(undo_stack_, undo_bytes_);
}

bool Document::undo() {
    if (undo_stack_.empty()) return false;
    UndoStep step = std::move(undo_stack_.back());
    undo_stack_.pop_back();
    undo_bytes_ = saturating_sub(undo_bytes_, change_text_bytes(step));
    for (auto it = step.txns.rbegin(); it != step.txns.rend(); ++it)
        it->changes = apply_changes(it->inverse);
    selections_ = step.before;
    primary_ = std::min(primary_, selections_.size() - 1);
    merge_selections();
    redo_stack_.push_back(std::move(step));
    return true;
}

bool Document::redo() {
    if (redo_stack_.empty()) return false;
    UndoStep step = std::move(redo_stack_.back());
    redo_stack_.pop_back();
    for (auto& txn : step.txns) txn.inverse = apply_changes(txn.changes);
    selections_ = step.after;
    primary_ = std::min(primary_, selections_.size() - 1);
    merge_selections();
    undo_bytes_ += change_text_bytes(step);
    undo_stack_.push_back(std::move(step));
    trim_undo_history();
    return true;
}

Result<void> Document::replace_range(CharIdx from, CharIdx to, std::string_view text) {
    if (from > to || to > len_chars()) {
        return make_error("the range " + std::to_string(from.value) + ".." +
                          std::to_string(to.value) + " is outside the text of " +
                          std::to_string(len_chars().value) + " characters");
    }
    if (!is_utf8(text)) return make_error("not UTF-8 text");
    std::string t = normalize_newlines(*this, text);
    if (rope_.slice(from, to) == t) return {};
    std::vector<TextChange> changes{TextChange{std::move(t), from, to}};
    std::vector<Selection> carried = carry_selections(selections_, changes);
    apply_edit(std::move(changes), std::move(carried), StepKind::other);
    return {};
}

std::string normalize_newlines(const Document& doc, std::string_view text) {
    std::string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lf += text[i];
    }
    if (doc.line_ending() == "\n") return lf;
    std::string out;
    out.reserve(lf.size() + lf.size() / 16);
    for (char c : lf) {
        if (c == '\n')
            out += doc.line_ending();
        else
            out += c;
    }
    return out;
}

void Document::restore_history(std::vector<UndoStep> undo, std::vector<UndoStep> redo, std::size_t undo_bytes) {
    undo_stack_ = std::move(undo);
    redo_stack_ = std::move(redo);
    undo_bytes_ = undo_bytes;
}

}  // namespace tavrik
