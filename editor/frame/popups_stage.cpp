// Stage 26. Popups: the slash menu, else the link menu, hung at the primary caret and drawn by
// editor/popups; a pick goes to the editor's side of the menus (editor/input/menu_picks).

#include "editor/frame/frame_stages.h"
#include "editor/input/menu_picks.h"
#include "editor/paint/paint_note.h"
#include "editor/popups/menu_lists.h"
#include "shared/text_case.h"
#include "ui/kit/fonts/font_face.h"

namespace tavrik {

namespace {

// The primary caret's rectangle on screen; a 1 by 20 rectangle at the editor's top-left
// corner when no caret is visible.
ImRect popup_anchor(const EditorFrame& f) {
    NotePaint p{f.editor, f.rows, *f.params.theme};
    p.fonts = f.params.fonts;
    p.rect = f.rect;
    p.column_left = f.column.left;
    p.column_width = f.column.width;
    if (auto place = place_of_char(p, f.editor.doc.primary_selection().head)) return place->caret;
    return ImRect(f.rect.Min, ImVec2(f.rect.Min.x + 1.0f, f.rect.Min.y + 20.0f));
}

std::string trimmed_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

void popups_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    static const FontFace face = default_ui_face();
    const KitContext kit{*f.params.theme, face};

    if (e.slash_menu.phase != SlashMenuPhase::Closed) {
        const std::optional<std::string> query = slash_query(e);
        if (!query) {
            e.slash_menu.phase = SlashMenuPhase::Closed;
            return;
        }
        const std::vector<SlashItem>& items = f.params.slash_items ? *f.params.slash_items : slash_catalogue();
        const std::vector<const SlashItem*> rows = slash_items_matching(*query, items, block_catalogue());
        if (rows.empty() && !query->empty() && query->back() == ' ') {
            e.slash_menu.phase = SlashMenuPhase::Closed;
            return;
        }
        const MenuOutcome out = slash_menu(kit, popup_anchor(f), rows, e.slash_menu);
        if (out.kind == MenuOutcome::Kind::Chosen && out.row < rows.size())
            pick_slash_item(e, *f.context, *rows[out.row]);
        else if (out.kind == MenuOutcome::Kind::Dismissed)
            e.slash_menu.phase = SlashMenuPhase::Closed;
        return;
    }

    if (e.link_menu.phase != LinkMenuPhase::Closed) {
        const std::optional<LinkQuery> query = link_query(e, f.params);
        if (!query) {
            e.link_menu.phase = LinkMenuPhase::Closed;
            return;
        }
        const MenuOutcome out = link_menu(kit, popup_anchor(f), query->candidates, query->new_note, e.link_menu);
        if (out.kind == MenuOutcome::Kind::Chosen) {
            std::string text;
            if (out.row < query->candidates.size()) text = query->candidates[out.row].link_text;
            else if (query->new_note) text = *query->new_note;
            else text = trimmed_blanks(query->typed);
            insert_picked_link(e, text);
        } else if (out.kind == MenuOutcome::Kind::Dismissed) {
            e.link_menu.phase = LinkMenuPhase::Closed;
        }
    }
}

}  // namespace tavrik
