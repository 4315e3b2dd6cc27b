#include "core/document/edit_text.h"
#include "editor/input/editor_events.h"

#include <algorithm>
#include <optional>

#include "core/link_title/page_title.h"
#include "core/markdown/unicode_text.h"
#include "editor/caret/caret_moves.h"
#include "editor/timing/edit_span.h"
#include "editor/input/editor_commands.h"
#include "editor/input/menu_keys.h"
#include "editor/input/menu_picks.h"
#include "editor/layout/layout_note.h"
#include "editor/parse/fold_regions.h"
#include "editor/input/table_hooks.h"
#include "core/document/item_fence.h"
#include "ui/shell/commands/chord_matcher.h"

namespace tavrik {

namespace {

using mdtext::is_white_space;
using mdtext::trim_white;

bool all_empty(const Document& doc) {
    return std::all_of(doc.selections().begin(), doc.selections().end(),
                       [](const Selection& s) { return s.is_empty(); });
}

// The line's kind while the parse is current.
std::optional<LineKind> current_line_kind(const NoteEditor& e, LineIdx line) {
    if (!e.parse_current || line.value >= e.parsed_lines->size()) return std::nullopt;
    return (*e.parsed_lines)[line.value].kind;
}

bool line_is_verbatim(const NoteEditor& e, LineIdx line) {
    const std::optional<LineKind> kind = current_line_kind(e, line);
    return kind && is_verbatim_kind(*kind);
}

std::vector<const SlashItem*> slash_rows(const NoteEditor& e, const NoteEditorContext& ctx) {
    std::optional<std::string> query = slash_query(e);
    if (!query) return {};
    const std::vector<SlashItem>& items =
        ctx.params.slash_items ? *ctx.params.slash_items : slash_catalogue();
    return slash_items_matching(*query, items, block_catalogue());
}

bool edits_on_key(Key key) {
    return key == Key::Backspace || key == Key::Delete || key == Key::Enter || key == Key::Tab;
}

struct Guard {
    bool armed = false;
    std::size_t breaks = 0;
    std::optional<LineIdx> caret_line;
};

Guard arm_front_matter_guard(NoteEditor& e, const NoteEditorContext& ctx, const InputEvent& ev) {
    Guard g;
    const std::size_t n = e.front_matter_lines;
    if (n == 0 || !e.live_preview || !all_empty(e.doc)) return g;
    // The line count is the last layout's: an edit earlier in this frame (typing over the whole
    // text) may have taken the front matter away, and then there is nothing left to guard.
    if (trim_white(line_text(e.doc.rope(), LineIdx(0))) != "---") return g;
    bool kind_ok = (ev.kind == InputEvent::Kind::Key && ev.pressed) ||
                   ev.kind == InputEvent::Kind::Text || ev.kind == InputEvent::Kind::Paste ||
                   (ev.kind == InputEvent::Kind::Ime && ev.ime == ImePhase::Commit);
    if (!kind_ok) return g;
    if (ev.kind == InputEvent::Kind::Key && ctx.params.extra_commands) {
        for (const commands::ExtraCommand& x : *ctx.params.extra_commands) {
            if (!x.snippet || (x.id != "undo" && x.id != "redo")) continue;
            std::optional<commands::KeyChord> chord = x.chord;
            if (ctx.params.key_map) {
                auto it = ctx.params.key_map->find(x.id);
                if (it != ctx.params.key_map->end()) chord = it->second;
            }
            if (chord && commands::chord_matches(*chord, ev.key, ev.modifiers)) return g;
        }
    }
    const Rope& r = e.doc.rope();
    for (const Selection& s : e.doc.selections()) {
        LineIdx line = r.char_to_line(s.head);
        CharIdx start = r.line_to_char(line);
        bool on_fence = line.value == 0 || line.value == n - 1;
        bool at_body_start = (line.value == 1 || line.value == n) && s.head == start;
        bool at_end_before_fence = n >= 2 && line.value == n - 2 && s.head == e.doc.line_content_end(line);
        if (on_fence || at_body_start || at_end_before_fence) {
            g.armed = true;
            if (on_fence) g.caret_line = line;
        }
    }
    if (!g.armed) return g;
    g.breaks = r.len_line_breaks();
    // The coming edit becomes a step of its own.
    e.doc.seal_newest_step();
    return g;
}

bool fences_whole(const NoteEditor& e, std::size_t n, std::ptrdiff_t delta) {
    const Rope& r = e.doc.rope();
    if (trim_white(line_text(r, LineIdx(0))) != "---") return false;
    for (std::size_t i = 1; i < r.len_lines(); ++i) {
        const std::string line = line_text(r, LineIdx(i));
        const std::string_view t = trim_white(line);
        if (t == "---" || t == "...") {
            auto want = static_cast<std::ptrdiff_t>(n - 1);
            auto at = static_cast<std::ptrdiff_t>(i);
            return at == want || at == want + delta;
        }
    }
    return false;
}

void check_front_matter_guard(NoteEditor& e, const Guard& g, std::uint64_t version_before,
                              const InputEvent& ev) {
    if (!g.armed || e.doc.change_counter() == version_before) return;
    const std::size_t n = e.front_matter_lines;
    auto delta = static_cast<std::ptrdiff_t>(e.doc.rope().len_line_breaks()) -
                 static_cast<std::ptrdiff_t>(g.breaks);
    if (fences_whole(e, n, delta)) return;
    e.doc.undo();
    e.doc.drop_newest_redo();
    bool text_event = ev.kind == InputEvent::Kind::Text || ev.kind == InputEvent::Kind::Paste ||
                      ev.kind == InputEvent::Kind::Ime;
    if (!text_event || !g.caret_line) return;
    LineIdx target = g.caret_line->value == 0 ? LineIdx(1) : LineIdx(n);
    if (target.value >= e.doc.rope().len_lines()) return;
    e.doc.set_selection(Selection::caret(e.doc.line_start(target)));
    if (ev.kind == InputEvent::Kind::Paste) e.doc.paste(ev.text);
    else e.doc.insert_text(ev.text);
}

void copy_selection(NoteEditor& e, NoteEditorContext& ctx) {
    if (all_empty(e.doc)) e.doc.set_selections(whole_line_selections(e.doc), e.doc.primary());
    ctx.output.copied_text = e.doc.selected_text_fixed();
}

void cut(NoteEditor& e, NoteEditorContext& ctx) {
    if (e.doc.selections().size() == 1 && table_cut(e, ctx.output)) return;
    if (all_empty(e.doc)) select_whole_lines(e);
    ctx.output.copied_text = e.doc.selected_text_fixed();
    e.doc.backspace(DeleteUnit::grapheme);
}

// The byte of a char position within its line, and that line's parsed record.
bool caret_in_code_or_link(const NoteEditor& e, CharIdx at) {
    const Rope& r = e.doc.rope();
    LineIdx line = r.char_to_line(at);
    if (line.value >= e.parsed_lines->size()) return false;
    const ParsedLine& p = (*e.parsed_lines)[line.value];
    std::size_t b = r.char_to_byte(at) - r.line_to_byte(line);
    for (const StyleRun& run : p.runs)
        if ((run.mask & CODE) && run.start <= b && b < run.end) return true;
    for (const LineLink& l : p.links)
        if (l.start <= b && b < l.end) return true;
    return false;
}

void paste(NoteEditor& e, const std::string& text) {
    std::string_view address = trim_white(text);
    if (is_bare_address(address) && e.doc.selections().size() == 1 && e.parse_current &&
        e.parsed_version == e.doc.change_counter()) {
        const Selection s = e.doc.primary_selection();
        const Rope& r = e.doc.rope();
        LineIdx line = r.char_to_line(s.start());
        if (!line_is_verbatim(e, line) && current_line_kind(e, line) != LineKind::TableLine) {
            if (s.is_empty()) {
                char32_t before = s.head.value > 0 ? r.char_at(s.head - 1) : 0;
                if (before != U'(' && before != U'<' && before != U'[' &&
                    !caret_in_code_or_link(e, s.head)) {
                    e.doc.paste(address);
                    e.pending_link_title = std::pair{s.head, std::string(address)};
                    return;
                }
            } else {
                std::string selected = e.doc.selected_text();
                if (selected.find('\n') == std::string::npos && !trim_white(selected).empty()) {
                    e.doc.insert_text(markdown_link(selected, address));
                    return;
                }
            }
        }
    }
    std::string_view cut_end = text;
    while (!cut_end.empty() && (cut_end.back() == '\n' || cut_end.back() == '\r'))
        cut_end.remove_suffix(1);
    bool handled = false;
    {
        EditSpan span("editor: table edit");
        bool block = cut_end.find('\t') != std::string_view::npos ||
                     cut_end.find('\n') != std::string_view::npos;
        if (!block) handled = table_cell_text(e, cut_end);
        else if (e.doc.selections().size() == 1) handled = table_block_paste(e, cut_end);
    }
    if (!handled) e.doc.paste(text);
}

void type_text(NoteEditor& e, const std::string& text) {
    if (e.composition_text || text.empty() || text == "\n" || text == "\r") return;
    bool in_cell = table_cell_text(e, text);
    if (!in_cell) e.doc.insert_text(text);
    if (!in_cell && (text == "`" || text == "~")) open_fence_in_item(e.doc);
    if (!in_cell && text == "/") check_slash_trigger(e);
    else if (text.ends_with("[")) check_link_trigger(e);
}

void commit_ime(NoteEditor& e, const std::string& text) {
    e.composition_text.reset();
    e.composition_cursor.reset();
    if (text.empty() || text == "\n" || text == "\r") return;
    // A commit is one undo step: it joins neither the typing before it nor the typing after.
    e.doc.seal_newest_step();
    if (!table_cell_text(e, text)) e.doc.insert_text(text);
    e.doc.seal_newest_step();
}

void adjust_carets_at_style_tags(NoteEditor& e, bool forward) {
    if (!e.live_preview) return;
    std::vector<Selection> snapped = snap_selections(e, forward);
    const auto& now = e.doc.selections();
    bool changed = false;
    for (std::size_t i = 0; i < now.size() && i < snapped.size(); ++i)
        if (!now[i].same_range(snapped[i]) || now[i].goal_x != snapped[i].goal_x) changed = true;
    if (changed) e.doc.set_selections(std::move(snapped), e.doc.primary());
}

void word_delete(NoteEditor& e, bool forward) {
    auto targets = word_delete_targets(e, forward);
    bool any = std::any_of(targets.begin(), targets.end(),
                           [](const WordDeleteTarget& t) { return t.mark == WordDeleteMark::Found; });
    if (!any) {
        forward ? e.doc.delete_forward(DeleteUnit::word) : e.doc.backspace(DeleteUnit::word);
        return;
    }
    e.doc.set_selections(word_delete_selections(e.doc.selections(), targets, forward, e.doc.rope()),
                         e.doc.primary());
    e.doc.backspace(DeleteUnit::grapheme);
}

bool run_snippet_chord(NoteEditor& e, NoteEditorContext& ctx, Key key, const Modifiers& mods) {
    if (!ctx.params.extra_commands) return false;
    for (const commands::ExtraCommand& x : *ctx.params.extra_commands) {
        if (!x.snippet) continue;
        std::optional<commands::KeyChord> chord = x.chord;
        if (ctx.params.key_map) {
            auto it = ctx.params.key_map->find(x.id);
            if (it != ctx.params.key_map->end()) chord = it->second;
        }
        if (chord && commands::chord_matches(*chord, key, mods)) {
            run_named_command(e, ctx, x.id, *ctx.params.extra_commands);
            return true;
        }
    }
    return false;
}

bool moves_carets(Key key) {
    switch (key) {
    case Key::ArrowUp:
    case Key::ArrowDown:
    case Key::PageUp:
    case Key::PageDown:
    case Key::ArrowLeft:
    case Key::ArrowRight:
    case Key::Home:
    case Key::End: return true;
    default: return false;
    }
}

void general_key(NoteEditor& e, NoteEditorContext& ctx, Key key, const Modifiers& mods) {
    Document& doc = e.doc;
    const bool shift = mods.shift;
    const bool ctrl = mods.ctrl || mods.command;
    // Taken before the move: a caret that went into the front matter would show it as text.
    const std::optional<CharIdx> body = moves_carets(key) ? note_layout::body_below_summary(e) : std::nullopt;
    switch (key) {
    case Key::ArrowUp:
    case Key::ArrowDown:
        place_carets_with_goal(doc, shift, vertical_targets(e, ctx.layout, 1, key == Key::ArrowUp));
        break;
    case Key::PageUp:
    case Key::PageDown:
        place_carets_with_goal(doc, shift,
                               vertical_targets(e, ctx.layout, page_rows(e.viewport_height, e.body_font_size),
                                                key == Key::PageUp));
        break;
    case Key::ArrowLeft:
    case Key::ArrowRight: {
        bool forward = key == Key::ArrowRight;
        if (ctrl) {
            step_carets(doc, shift, word_targets(e, forward), forward);
        } else {
            adjust_carets_at_style_tags(e, forward);
            doc.move_cursors(forward, shift);
        }
        break;
    }
    case Key::Escape:
        if (doc.selections().size() == 1) doc.set_selection(Selection::caret(doc.primary_selection().head));
        else doc.set_selection(doc.primary_selection());
        break;
    case Key::Tab:
        if (shift) doc.outdent(e.indent_with_spaces, e.indent_width);
        else doc.indent(e.indent_with_spaces, e.indent_width);
        break;
    case Key::Backspace:
    case Key::Delete: {
        bool forward = key == Key::Delete;
        if (ctrl) {
            word_delete(e, forward);
        } else {
            adjust_carets_at_style_tags(e, forward);
            forward ? doc.delete_forward(DeleteUnit::grapheme) : doc.backspace(DeleteUnit::grapheme);
        }
        break;
    }
    case Key::Enter: doc.insert_newline(!shift && !e.code_language); break;
    case Key::Home:
    case Key::End: {
        bool end = key == Key::End;
        if (ctrl) {
            CharIdx to = end ? doc.len_chars() : CharIdx(0);
            place_carets(doc, shift, std::vector<CharIdx>(doc.selections().size(), to));
        } else {
            place_carets(doc, shift, row_edge_targets(e, ctx.layout, end));
        }
        break;
    }
    default: break;
    }
    if (body) keep_carets_from(doc, *body, shift);
}

void press_key(NoteEditor& e, NoteEditorContext& ctx, Key key, const Modifiers& mods) {
    if (e.composition_text) return;
    if (is_menu_key(key, mods)) {
        if (e.slash_menu.phase != SlashMenuPhase::Closed) {
            if (slash_menu_key(e, ctx, key)) return;
        } else if (e.link_menu.phase != LinkMenuPhase::Closed) {
            if (link_menu_key(e, ctx, key)) return;
        }
    }
    if (key == Key::Escape && mods.none() && e.find) {
        close_find_bar(e);
        return;
    }
    if (ctx.params.read_only && edits_on_key(key)) return;
    if (!ctx.params.read_only && e.doc.selections().size() == 1 && table_key(e, key, mods)) return;
    if (!ctx.params.read_only && run_snippet_chord(e, ctx, key, mods)) return;
    general_key(e, ctx, key, mods);
}

}  // namespace

bool slash_menu_key(NoteEditor& e, NoteEditorContext& ctx, Key key) {
    std::vector<const SlashItem*> rows = slash_rows(e, ctx);
    MenuKeyResult r = menu_key(e.slash_menu, key, rows.size());
    if (r.chosen) pick_slash_item(e, ctx, *rows[*r.chosen]);
    return r.consumed;
}

bool link_menu_key(NoteEditor& e, NoteEditorContext& ctx, Key key) {
    std::optional<LinkQuery> q = link_query(e, ctx.params);
    std::size_t rows = q ? q->candidates.size() + (q->new_note ? 1 : 0) : 0;
    MenuKeyResult r = menu_key(e.link_menu, key, rows);
    if (r.chosen) {
        insert_picked_link(e, *r.chosen < q->candidates.size() ? q->candidates[*r.chosen].link_text
                                                               : q->new_note.value_or(std::string()));
    }
    return r.consumed;
}

bool is_bare_address(std::string_view text) {
    if (!(text.starts_with("https://") || text.starts_with("http://")) || text.size() < 9) return false;
    for (std::size_t i = 0; i < text.size();) {
        if (is_white_space(next_utf8(text, i))) return false;
    }
    return true;
}

void check_slash_trigger(NoteEditor& e) {
    if (e.code_language || e.doc.selections().size() != 1) return;
    const Selection s = e.doc.primary_selection();
    if (!s.is_empty() || s.head.value == 0) return;
    const Rope& r = e.doc.rope();
    CharIdx slash = s.head - 1;
    if (r.char_at(slash) != U'/') return;
    if (line_is_verbatim(e, r.char_to_line(slash))) return;
    if (slash.value > 0 && !is_white_space(r.char_at(slash - 1))) return;
    e.slash_menu = SlashMenuState{slash, 0, SlashMenuPhase::Open};
}

void check_link_trigger(NoteEditor& e) {
    if (e.code_language || e.doc.selections().size() != 1) return;
    const Selection s = e.doc.primary_selection();
    if (!s.is_empty() || s.head.value < 2) return;
    const Rope& r = e.doc.rope();
    if (r.char_at(s.head - 1) != U'[' || r.char_at(s.head - 2) != U'[') return;
    if (s.head.value >= 3 && r.char_at(s.head - 3) == U'[') return;
    if (line_is_verbatim(e, r.char_to_line(s.head))) return;
    e.link_menu = LinkMenuState{s.head, 0, LinkMenuPhase::Open};
}

void check_menu_triggers(NoteEditor& e) {
    const Selection s = e.doc.primary_selection();
    if (s.is_empty() && s.head.value > 0 && e.doc.rope().char_at(s.head - 1) == U'/')
        check_slash_trigger(e);
    else
        check_link_trigger(e);
}

void open_find_bar(NoteEditor& e, bool replace, bool writable) {
    const Selection s = e.doc.primary_selection();
    const std::string selected = e.doc.rope().slice(s.start(), s.end());
    if (replace) open_replace(e.find, selected, s.start(), e.remembered_find, writable);
    else open_find(e.find, selected, s.start(), e.remembered_find);
}

void close_find_bar(NoteEditor& e) {
    if (!e.find) return;
    e.remembered_find = e.find->flags();
    e.find.reset();
}

void handle_editor_event(NoteEditor& e, NoteEditorContext& ctx, const InputEvent& ev) {
    using K = InputEvent::Kind;
    const bool read_only = ctx.params.read_only;
    switch (ev.kind) {
    case K::Copy:
    case K::Cut:
    case K::Paste:
    case K::Text:
    case K::Key:
    case K::Ime: break;
    default: return;
    }
    if (ev.kind == K::Key && !ev.pressed) return;

    const std::uint64_t version = e.doc.change_counter();
    const Selection primary = e.doc.primary_selection();
    Guard guard = read_only ? Guard{} : arm_front_matter_guard(e, ctx, ev);

    switch (ev.kind) {
    case K::Copy: copy_selection(e, ctx); break;
    case K::Cut:
        if (!read_only) cut(e, ctx);
        break;
    case K::Paste:
        if (!read_only) paste(e, ev.text);
        break;
    case K::Text:
        if (!read_only) type_text(e, ev.text);
        break;
    case K::Ime:
        if (ev.ime == ImePhase::Preedit) {
            // An empty preedit takes the composition down (cancelled, or about to commit).
            if (ev.text.empty()) {
                e.composition_text.reset();
                e.composition_cursor.reset();
            } else {
                e.composition_text = ev.text;
                e.composition_cursor = ev.ime_cursor;
            }
        } else if (ev.ime == ImePhase::Commit) {
            if (read_only) {
                e.composition_text.reset();
                e.composition_cursor.reset();
            } else {
                commit_ime(e, ev.text);
            }
        }
        break;
    case K::Key: press_key(e, ctx, ev.key, ev.modifiers); break;
    default: break;
    }

    check_front_matter_guard(e, guard, version, ev);
    e.last_caret_move = ctx.now;
    const Selection& after = e.doc.primary_selection();
    if (e.doc.change_counter() != version || !after.same_range(primary) || after.goal_x != primary.goal_x)
        e.reveal_request = true;
}

}  // namespace tavrik
