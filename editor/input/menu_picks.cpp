#include "editor/input/menu_picks.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "editor/input/editor_commands.h"
#include "editor/input/editor_events.h"
#include "editor/model/note_editor.h"
#include "shared/utf8.h"

namespace tavrik {

std::optional<std::string> slash_query(const NoteEditor& e) {
    if (e.doc.selections().size() != 1) return std::nullopt;
    const Selection s = e.doc.primary_selection();
    const Rope& r = e.doc.rope();
    const CharIdx at = e.slash_menu.slash;
    if (!s.is_empty() || s.head <= at || at >= r.len_chars() || r.char_at(at) != U'/')
        return std::nullopt;
    return r.slice(at + 1, s.head);
}

void pick_slash_item(NoteEditor& e, NoteEditorContext& ctx, const SlashItem& item) {
    if (e.slash_menu.phase == SlashMenuPhase::Closed) return;
    e.slash_menu.phase = SlashMenuPhase::Closed;
    const CharIdx slash = e.slash_menu.slash;
    const CharIdx caret = e.doc.primary_selection().head;
    if (caret <= slash || caret > e.doc.len_chars()) return;
    if (item.command) {
        (void)e.doc.replace_range(slash, caret, "");
        e.doc.set_selection(Selection::caret(slash));
        e.slash_marker = e.doc.change_counter();
        static const std::vector<commands::ExtraCommand> none;
        run_named_command(e, ctx, *item.command,
                          ctx.params.extra_commands ? *ctx.params.extra_commands : none);
    } else {
        const Rope& r = e.doc.rope();
        std::string before = r.slice(r.line_to_char(r.char_to_line(slash)), slash);
        PreparedSnippet p = apply_slash_item(expand_date_time(item.snippet), item.block,
                                            mdtext::trim_white(before).empty());
        (void)e.doc.replace_range(slash, caret, p.text);
        e.doc.set_selection(Selection::caret(std::min(slash + p.caret, e.doc.len_chars())));
    }
    e.reveal_request = true;
    check_link_trigger(e);
}

std::optional<LinkQuery> link_query(const NoteEditor& e, const EditorParams& params) {
    if (e.doc.selections().size() != 1) return std::nullopt;
    const Selection s = e.doc.primary_selection();
    const Rope& r = e.doc.rope();
    const CharIdx at = e.link_menu.after_brackets;
    if (!s.is_empty() || at.value < 2 || s.head < at || at > r.len_chars()) return std::nullopt;
    if (r.char_at(at - 1) != U'[' || r.char_at(at - 2) != U'[') return std::nullopt;
    std::string typed = r.slice(at, s.head);
    if (typed.find_first_of("[]|#\n\r") != std::string::npos || s.head - at > 100) return std::nullopt;
    LinkQuery q;
    if (params.note_list && params.vault_index)
        q.candidates = rank_link_candidates(typed, *params.note_list, *params.vault_index, params.vault_root, {},
                                            at.value >= 3 && r.char_at(at - 3) == U'!');
    q.new_note = new_note_option(typed, q.candidates);
    q.typed = std::move(typed);
    return q;
}

void insert_picked_link(NoteEditor& e, std::string_view text) {
    if (e.link_menu.phase == LinkMenuPhase::Closed) return;
    e.link_menu.phase = LinkMenuPhase::Closed;
    const Rope& r = e.doc.rope();
    const CharIdx at = e.link_menu.after_brackets;
    const CharIdx caret = e.doc.primary_selection().head;
    if (at.value < 2 || caret < at || caret > r.len_chars()) return;
    CharIdx end = caret;
    if (r.slice(caret, std::min(caret + 2, r.len_chars())) == "]]") end = caret + 2;
    std::string link = "[[" + std::string(text) + "]]";
    (void)e.doc.replace_range(at - 2, end, link);
    e.doc.set_selection(Selection::caret(at - 2 + utf8_char_count(link)));
    e.reveal_request = true;
}

}  // namespace tavrik
