#include "editor/input/find_side.h"

#include <algorithm>

#include "core/document/rewrite_range.h"
#include "editor/input/editor_events.h"
#include "editor/model/note_editor.h"
#include "editor/timing/edit_span.h"

namespace tavrik {

namespace {

void select_match(NoteEditor& e, const FindCharRange& m) {
    e.doc.set_selection(Selection{m.start, m.end, std::nullopt});
    e.reveal_request = true;
}

bool search_is_current(const FindState& f, std::uint64_t version) {
    return f.matches_stamp && f.matches_stamp->second == version &&
           f.matches_stamp->first == FindStamp{f.query, f.flags()} && !f.reveal;
}

}  // namespace

void run_find(NoteEditor& e) {
    if (!e.find) return;
    EditSpan span("editor: find");
    const std::uint64_t version = e.doc.change_counter();
    if (search_is_current(*e.find, version)) return;
    e.find_text.clear();
    e.doc.rope().for_each_chunk([&](std::string_view chunk) {
        e.find_text.append(chunk);
        return true;
    });
    if (auto reveal = run_find_stage(*e.find, e.find_text, version)) select_match(e, *reveal);
}

void find_bar_action(NoteEditor& e, FindAction action, bool writable) {
    if (!e.find) return;
    FindState& f = *e.find;
    switch (action) {
    case FindAction::Next:
    case FindAction::Previous:
        if (auto m = step_find(f, action)) select_match(e, *m);
        break;
    case FindAction::Close: close_find_bar(e); break;
    case FindAction::ReplaceOne: {
        run_find(e);
        auto plan = plan_replace_one(f, e.find_text, e.doc.change_counter(), writable);
        if (!plan) break;
        if (!e.doc.replace_range(plan->range.start, plan->range.end, plan->text).ok()) break;
        e.doc.set_selection(Selection::caret(after_replace_one(f, *plan)));
        e.reveal_request = true;
        break;
    }
    case FindAction::ReplaceAll: {
        run_find(e);
        auto plan = plan_replace_all(f, e.find_text, writable);
        if (!plan) break;
        const CharIdx head = e.doc.primary_selection().head;
        rewrite_range(e.doc, CharIdx(0), e.doc.len_chars(), plan->first, StepKind::other,
                      [head](const Rope& r) { return std::min(head, r.len_chars()); });
        f.replaced = plan->second;
        break;
    }
    }
}

}  // namespace tavrik
