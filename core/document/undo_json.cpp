#include "core/document/undo_json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

#include "core/document/document.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

using nlohmann::json;

// Restored steps are dated this far back, so no edit joins one by the time rule.
constexpr std::chrono::milliseconds kRestoreAge{1800};

json write_changes(const std::vector<TextChange>& changes) {
    json out = json::array();
    for (const auto& c : changes) {
        out.push_back(json::array({static_cast<std::uint64_t>(c.from.value),
                                   static_cast<std::uint64_t>(c.to.value), c.text}));
    }
    return out;
}

json write_selections(const std::vector<Selection>& selections) {
    json out = json::array();
    for (const auto& s : selections) {
        out.push_back(json::array({static_cast<std::uint64_t>(s.anchor.value),
                                   static_cast<std::uint64_t>(s.head.value)}));
    }
    return out;
}

const char* kind_name(StepKind kind) {
    switch (kind) {
        case StepKind::insert:
            return "insert";
        case StepKind::delete_:
            return "delete";
        case StepKind::other:
            break;
    }
    return "other";
}

json write_step(const UndoStep& step) {
    json txns = json::array();
    for (const auto& txn : step.txns) {
        txns.push_back(
            {{"changes", write_changes(txn.changes)}, {"inverse", write_changes(txn.inverse)}});
    }
    return {{"after", write_selections(step.after)},
            {"before", write_selections(step.before)},
            {"kind", kind_name(step.kind)},
            {"txns", std::move(txns)}};
}

// Non-negative integers only: no sign, fraction, exponent or value past 64 bits (the parser
// turns those into floats).
std::optional<std::size_t> read_index(const json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= 0) return static_cast<std::size_t>(i);
    }
    return std::nullopt;
}

std::optional<std::vector<TextChange>> read_changes(const json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<TextChange> out;
    out.reserve(v.size());
    for (const auto& c : v) {
        if (!c.is_array() || c.size() < 3 || !c[2].is_string()) return std::nullopt;
        auto from = read_index(c[0]);
        auto to = read_index(c[1]);
        if (!from || !to) return std::nullopt;
        out.push_back(TextChange{c[2].get<std::string>(), CharIdx(*from), CharIdx(*to)});
    }
    return out;
}

std::optional<std::vector<Selection>> read_selections(const json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<Selection> out;
    out.reserve(v.size());
    for (const auto& s : v) {
        if (!s.is_array() || s.size() < 2) return std::nullopt;
        auto anchor = read_index(s[0]);
        auto head = read_index(s[1]);
        if (!anchor || !head) return std::nullopt;
        out.push_back(Selection{CharIdx(*anchor), CharIdx(*head), std::nullopt});
    }
    return out;
}

std::optional<UndoStep> read_step(const json& v, Instant time) {
    if (!v.is_object()) return std::nullopt;
    auto kind = v.find("kind");
    auto txns = v.find("txns");
    auto before = v.find("before");
    auto after = v.find("after");
    if (kind == v.end() || txns == v.end() || before == v.end() || after == v.end())
        return std::nullopt;
    if (!kind->is_string() || !txns->is_array()) return std::nullopt;
    UndoStep step;
    const auto& name = kind->get_ref<const std::string&>();
    step.kind = name == "insert"   ? StepKind::insert
                : name == "delete" ? StepKind::delete_
                                   : StepKind::other;
    for (const auto& t : *txns) {
        if (!t.is_object() || !t.contains("changes") || !t.contains("inverse")) return std::nullopt;
        auto changes = read_changes(t["changes"]);
        auto inverse = read_changes(t["inverse"]);
        if (!changes || !inverse) return std::nullopt;
        step.txns.push_back(UndoTxn{std::move(*changes), std::move(*inverse)});
    }
    auto b = read_selections(*before);
    auto a = read_selections(*after);
    if (!b || !a) return std::nullopt;
    step.before = std::move(*b);
    step.after = std::move(*a);
    step.time = time;
    return step;
}

std::optional<std::vector<UndoStep>> read_steps(const json& v, Instant time) {
    std::vector<UndoStep> out;
    out.reserve(v.size());
    for (const auto& s : v) {
        auto step = read_step(s, time);
        if (!step) return std::nullopt;
        out.push_back(std::move(*step));
    }
    return out;
}

// The ranges of a change list that is about to be applied to a text of `len` characters:
// ascending, not overlapping, inside the text. Returns the length after the list.
std::optional<std::size_t> fits(const std::vector<TextChange>& changes, std::size_t len) {
    std::size_t prev_end = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    for (const auto& c : changes) {
        if (c.from > c.to || c.to.value > len || c.from.value < prev_end) return std::nullopt;
        prev_end = c.to.value;
        removed += c.to - c.from;
        inserted += utf8_char_count(c.text);
    }
    return len - removed + inserted;
}

bool selections_fit(const std::vector<Selection>& selections, std::size_t len) {
    if (selections.empty()) return false;
    for (const auto& s : selections) {
        if (s.anchor.value > len || s.head.value > len) return false;
    }
    return true;
}

// Replays the history's lengths without touching the text: every list undo or redo would
// apply, and every selection it would set, must fit the text at that step. A stale or crafted
// file would otherwise fault on the first undo.
bool history_fits(const std::vector<UndoStep>& undo, const std::vector<UndoStep>& redo,
                  std::size_t len) {
    std::size_t at = len;
    for (auto step = undo.rbegin(); step != undo.rend(); ++step) {
        if (!selections_fit(step->after, at)) return false;
        for (auto txn = step->txns.rbegin(); txn != step->txns.rend(); ++txn) {
            auto next = fits(txn->inverse, at);
            if (!next) return false;
            at = *next;
        }
        if (!selections_fit(step->before, at)) return false;
    }
    at = len;
    for (auto step = redo.rbegin(); step != redo.rend(); ++step) {
        if (!selections_fit(step->before, at)) return false;
        for (const auto& txn : step->txns) {
            auto next = fits(txn.changes, at);
            if (!next) return false;
            at = *next;
        }
        if (!selections_fit(step->after, at)) return false;
    }
    // Texts that undo and redo recompute are still written back out; they must be text too.
    for (const auto* stack : {&undo, &redo}) {
        for (const auto& step : *stack) {
            for (const auto& txn : step.txns) {
                for (const auto* list : {&txn.changes, &txn.inverse}) {
                    for (const auto& c : *list) {
                        if (!is_utf8(c.text)) return false;
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace

json Document::undo_to_json() const {
    json undo = json::array();
    for (const auto& step : undo_stack()) undo.push_back(write_step(step));
    json redo = json::array();
    for (const auto& step : redo_stack()) redo.push_back(write_step(step));
    return {{"redo", std::move(redo)}, {"undo", std::move(undo)}};
}

void restore_undo(Document& doc, const nlohmann::json& value) {
    Instant now = doc.now();
    Instant time = now.time_since_epoch() >= kRestoreAge ? now - kRestoreAge : now;

    if (!value.is_object()) return;
    auto undo_v = value.find("undo");
    auto redo_v = value.find("redo");
    if (undo_v == value.end() || redo_v == value.end() || !undo_v->is_array() ||
        !redo_v->is_array())
        return;
    auto undo = read_steps(*undo_v, time);
    auto redo = read_steps(*redo_v, time);
    if (!undo || !redo) return;

    std::size_t bytes = 0;
    for (const auto& step : *undo) bytes += change_text_bytes(step);
    trim_undo_steps(*undo, bytes);
    if (!history_fits(*undo, *redo, doc.len_chars().value)) return;

    doc.restore_history(std::move(*undo), std::move(*redo), bytes);
}

}  // namespace tavrik
