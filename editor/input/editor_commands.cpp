#include "core/document/edit_text.h"
#include "editor/input/editor_commands.h"

#include <algorithm>

#include "core/dates/dates.h"
#include "core/markdown/unicode_text.h"
#include "editor/caret/caret_moves.h"
#include "editor/input/editor_events.h"
#include "editor/layout/layout_note.h"
#include "editor/menus/slash_menu.h"
#include "editor/parse/fold_regions.h"
#include "editor/input/table_hooks.h"
#include "shared/utf8.h"

namespace tavrik {

using commands::Command;

namespace {

void consume_slash_marker(NoteEditor& e) {
    if (e.slash_marker && *e.slash_marker == e.doc.change_counter()) e.doc.set_join_next_edit(true);
    e.slash_marker.reset();
}

bool is_formatting(Command c) {
    return (c >= Command::Bold && c <= Command::Heading6) ||
           (c >= Command::AlignLeft && c <= Command::Divider);
}

const char* color_name(Command c) {
    static const char* names[] = {"red", "orange", "yellow", "green", "teal",
                                  "blue", "purple", "pink", "gray"};
    return names[static_cast<int>(c) - static_cast<int>(Command::TextColorRed)];
}

bool caret_at_line_start(const Document& doc, CharIdx at) {
    const Rope& r = doc.rope();
    CharIdx start = r.line_to_char(r.char_to_line(at));
    std::string before = r.slice(start, at);
    return mdtext::trim_white(before).empty();
}

}  // namespace

bool command_edits_text(Command c) {
    switch (c) {
    case Command::FindInNote:
    case Command::ReplaceInNote:
    case Command::FoldHere:
    case Command::SelectAll:
    case Command::SelectLine:
    case Command::SelectNextOccurrence:
    case Command::AddCursorAbove:
    case Command::AddCursorBelow:
    case Command::InsertImage:
        return false;
    default:
        return commands::command_scope(c) == commands::CommandScope::Editor;
    }
}

void place_snippet(NoteEditor& e, std::string_view text, bool block) {
    const Selection sel = e.doc.primary_selection();
    const CharIdx s = sel.start();
    PreparedSnippet p = apply_slash_item(text, block, caret_at_line_start(e.doc, s));
    (void)e.doc.replace_range(s, sel.end(), p.text);
    e.doc.set_selection(Selection::caret(std::min(s + p.caret, e.doc.len_chars())));
    e.reveal_request = true;
}

void replace_selection(NoteEditor& e, std::string_view text, std::optional<std::size_t> caret_offset) {
    consume_slash_marker(e);
    const Selection sel = e.doc.primary_selection();
    const CharIdx s = sel.start();
    if (!e.doc.replace_range(s, sel.end(), text).ok()) return;
    std::size_t offset = caret_offset.value_or(utf8_char_count(text));
    e.doc.set_selection(Selection::caret(std::min(s + offset, e.doc.len_chars())));
    e.reveal_request = true;
}

void set_editor_selection(NoteEditor& e, CharIdx anchor, CharIdx head) {
    const CharIdx n = e.doc.len_chars();
    e.doc.set_selection(Selection{std::min(anchor, n), std::min(head, n), std::nullopt});
    e.reveal_request = true;
}

void insert_snippet_ask(NoteEditor& e, std::string_view text) {
    consume_slash_marker(e);
    place_snippet(e, text, false);
    check_link_trigger(e);
}

void select_whole_lines(NoteEditor& e) {
    e.doc.set_selections(whole_line_selections(e.doc), e.doc.primary());
}

void add_cursor_vertical(NoteEditor& e, LineLayout& layout, bool up) {
    const Selection primary = e.doc.primary_selection();
    VerticalTarget t = row_step(e, layout, primary.head, primary.goal_x, up);
    // A caret in the front matter behind its summary would show the block as text.
    const std::optional<CharIdx> body = note_layout::body_below_summary(e);
    if (body && t.position < *body) t.position = *body;
    e.doc.add_selection(Selection{t.position, t.position, t.goal_x});
}

void select_next_occurrence(NoteEditor& e) {
    Document& doc = e.doc;
    const std::optional<CharIdx> body = note_layout::body_below_summary(e);
    const Selection primary = doc.primary_selection();
    const std::vector<Selection> before = doc.selections();
    const std::size_t before_primary = doc.primary();
    doc.select_next_occurrence();
    if (!body || primary.is_empty() || doc.primary_selection().start() >= *body) return;
    // The wrap-around found the text in the front matter behind its summary: it searches again
    // from the body's start instead.
    doc.set_selections(before, before_primary);
    const Rope& r = doc.rope();
    const std::size_t hit = r.to_string().find(r.slice(primary.start(), primary.end()),
                                               r.char_to_byte(*body).value);
    if (hit == std::string::npos) return;
    const CharIdx u = r.byte_to_char(ByteIdx(hit));
    const CharIdx v = u + (primary.end() - primary.start());
    for (const Selection& s : doc.selections())
        if (s.start() == u && s.end() == v) return;
    doc.add_selection(Selection{u, v, std::nullopt});
}

std::optional<CharIdx> footnote_definition_position(const NoteEditor& e, std::string_view label) {
    const Rope& r = e.doc.rope();
    for (const FootnoteDef& d : e.footnote_defs) {
        if (d.label != label || d.line.value >= r.len_lines()) continue;
        std::string line = line_text(r, d.line);
        std::size_t at = line.find("]:");
        if (at == std::string::npos) continue;
        std::size_t b = at + 2;
        while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
        return r.line_to_char(d.line) + utf8_char_count(std::string_view(line).substr(0, b));
    }
    return std::nullopt;
}

bool properties_row_clickable(const NoteEditor& e) {
    if (e.front_matter_lines == 0 || e.properties_as_text) return false;
    if (!e.focused || e.doc.selections().empty()) return true;
    const Rope& r = e.doc.rope();
    for (const Selection& s : e.doc.selections())
        if (r.char_to_line(s.start()).value < e.front_matter_lines) return false;
    return true;
}

std::optional<std::size_t> fold_at_caret(const NoteEditor& e) {
    const std::uint64_t line = e.doc.rope().char_to_line(e.doc.primary_selection().head).value;
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < e.lists.folds.size(); ++i) {
        const FoldEntry& f = e.lists.folds[i];
        if (f.head <= line && line < f.end && (!best || f.head >= e.lists.folds[*best].head)) best = i;
    }
    return best;
}

void toggle_fold(NoteEditor& e, std::size_t fold_index) {
    if (fold_index >= e.lists.folds.size()) return;
    std::uint64_t key = e.lists.folds[fold_index].key;
    if (!e.lists.fold_toggles.erase(key)) e.lists.fold_toggles.insert(key);
    e.lists.folded_sections = folded_sections_of(e.lists.folds, 0, e.lists.fold_toggles);
    // A caret left in the lines just folded away goes to the first line after them (to the end
    // of the header line when they end the note).
    const FoldEntry& f = e.lists.folds[fold_index];
    const bool folded = (e.lists.fold_toggles.count(key) > 0) != (f.folded_by_default != 0);
    if (!folded) return;
    const Rope& rope = e.doc.rope();
    const bool hidden_head = std::any_of(e.doc.selections().begin(), e.doc.selections().end(), [&](const Selection& s) {
        const std::uint64_t l = rope.char_to_line(s.head).value;
        return f.start <= l && l < f.end;
    });
    if (!hidden_head) return;
    const CharIdx to = f.end < rope.len_lines() ? rope.line_to_char(LineIdx(f.end))
                                                : e.doc.line_content_end(LineIdx(f.head));
    e.doc.set_selection(Selection::caret(to));
}

void run_editor_command(NoteEditor& e, NoteEditorContext& ctx, Command c) {
    if (ctx.params.read_only && command_edits_text(c)) return;
    Document& doc = e.doc;
    if (c == Command::FindInNote || c == Command::ReplaceInNote) {
        open_find_bar(e, c == Command::ReplaceInNote, !ctx.params.read_only);
        return;
    }
    if (doc.selections().size() == 1 && table_command(e, c)) return;
    if ((c >= Command::TableRowAbove && c <= Command::TableSortDescending)) return;
    if (e.code_language && is_formatting(c)) return;

    switch (c) {
    case Command::Undo: doc.undo(); break;
    case Command::Redo: doc.redo(); break;
    case Command::DuplicateLine: doc.duplicate_line(); break;
    case Command::MoveLineUp: doc.move_lines(true); break;
    case Command::MoveLineDown: doc.move_lines(false); break;
    case Command::DeleteLine: doc.delete_line(); break;
    case Command::InsertDate: place_snippet(e, format_now("%Y-%m-%d"), false); break;
    case Command::InsertTime: place_snippet(e, format_now("%H:%M"), false); break;
    case Command::Bold: doc.toggle_marker("**"); break;
    case Command::Italic: doc.toggle_marker("*"); break;
    case Command::Strikethrough: doc.toggle_marker("~~"); break;
    case Command::Highlight: doc.toggle_marker("=="); break;
    case Command::InlineCode: doc.toggle_marker("`"); break;
    case Command::TextColorRed:
    case Command::TextColorOrange:
    case Command::TextColorYellow:
    case Command::TextColorGreen:
    case Command::TextColorTeal:
    case Command::TextColorBlue:
    case Command::TextColorPurple:
    case Command::TextColorPink:
    case Command::TextColorGray: doc.set_text_color(std::string_view(color_name(c))); break;
    case Command::TextColorNone: doc.set_text_color(std::nullopt); break;
    case Command::Link: doc.insert_link(); break;
    case Command::ToggleTask: doc.toggle_task(); break;
    case Command::FoldHere:
        if (auto f = fold_at_caret(e)) toggle_fold(e, *f);
        break;
    case Command::Heading1:
    case Command::Heading2:
    case Command::Heading3:
    case Command::Heading4:
    case Command::Heading5:
    case Command::Heading6:
        doc.set_heading(static_cast<unsigned>(c) - static_cast<unsigned>(Command::Heading1) + 1);
        break;
    case Command::AlignLeft: doc.set_alignment(Alignment::Left); break;
    case Command::AlignCenter: doc.set_alignment(Alignment::Center); break;
    case Command::AlignRight: doc.set_alignment(Alignment::Right); break;
    case Command::BulletList: doc.toggle_line_prefix("- "); break;
    case Command::NumberedList: doc.toggle_numbered_list(); break;
    case Command::Quote: doc.toggle_line_prefix("> "); break;
    case Command::CodeBlock:
        place_snippet(e, "```$0\n" + doc.selected_text() + "\n```", true);
        break;
    case Command::Divider: place_snippet(e, "\n---\n$0", true); break;
    case Command::SelectAll: doc.select_all(); break;
    case Command::SelectLine: select_whole_lines(e); break;
    case Command::SelectNextOccurrence: select_next_occurrence(e); break;
    case Command::AddCursorAbove: add_cursor_vertical(e, ctx.layout, true); break;
    case Command::AddCursorBelow: add_cursor_vertical(e, ctx.layout, false); break;
    default: break;
    }
}

void run_named_command(NoteEditor& e, NoteEditorContext& ctx, std::string_view id,
                       const std::vector<commands::ExtraCommand>& extra_commands) {
    Command c = commands::command_by_id(id);
    if (c != commands::no_command) {
        if (commands::command_scope(c) == commands::CommandScope::Editor) {
            run_editor_command(e, ctx, c);
            return;
        }
    } else {
        for (const commands::ExtraCommand& x : extra_commands) {
            if (x.id != id) continue;
            if (x.snippet) {
                if (!ctx.params.read_only) {
                    place_snippet(e, expand_date_time(x.snippet->text), x.snippet->block);
                    check_menu_triggers(e);
                }
                return;
            }
            break;
        }
    }
    e.app_command_requests.emplace_back(id);
}

void run_command_queue(NoteEditor& e, NoteEditorContext& ctx) {
    std::vector<EditorCommand> queue = std::move(e.command_queue);
    e.command_queue.clear();
    const bool read_only = ctx.params.read_only;
    for (EditorCommand& cmd : queue) {
        using K = EditorCommand::Kind;
        switch (cmd.kind) {
        case K::Cut:
            if (!read_only) handle_editor_event(e, ctx, InputEvent::cut());
            break;
        case K::Copy: handle_editor_event(e, ctx, InputEvent::copy()); break;
        case K::Paste:
            if (!read_only) ctx.output.paste_requested = true;
            break;
        case K::Run: run_editor_command(e, ctx, cmd.command); break;
        case K::InsertSnippet:
            if (read_only) break;
            place_snippet(e, expand_date_time(cmd.text), cmd.block);
            check_menu_triggers(e);
            break;
        case K::TableEdit:
            if (!read_only) apply_table_command(e, cmd.table);
            break;
        case K::ReplaceIfUnchanged: {
            if (read_only) break;
            if (cmd.end > e.doc.len_chars() || cmd.start > cmd.end) break;
            if (e.doc.rope().slice(cmd.start, cmd.end) != cmd.expected) break;
            if (e.saved_selections) {
                auto [sels, primary] = std::move(*e.saved_selections);
                e.saved_selections.reset();
                e.doc.set_selections(std::move(sels), primary);
            }
            (void)e.doc.replace_range(cmd.start, cmd.end, cmd.text);
            break;
        }
        case K::RestoreSelections:
            if (e.saved_selections) {
                auto [sels, primary] = std::move(*e.saved_selections);
                e.saved_selections.reset();
                e.doc.set_selections(std::move(sels), primary);
            }
            break;
        }
    }
}

}  // namespace tavrik
