// Stage 27. Link and footnote peeks (the caller opens the span "editor: link peek"): which peek
// the pointer asks for, then the card from editor/peeks. The peek is kept in the toolkit's
// memory under the editor's "peek" id.

#include <memory>

#include "core/markdown/embeds.h"
#include "editor/frame/frame_stages.h"
#include "editor/frame/link_lookup.h"
#include "editor/input/editor_commands.h"
#include "editor/layout/embed_layout.h"
#include "editor/paint/block_paint.h"
#include "editor/peeks/link_peek.h"
#include "editor/view/char_at_point.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {

namespace {

// A linked picture or note previewed as the note would embed it, and a footnote's text as an
// embedded note titled with its label; laid out 460 points wide.
class LayoutPeekCards final : public PeekCards {
public:
    LayoutPeekCards(const note_layout::LayoutContext& ctx, const Theme& theme) : ctx_(ctx), theme_(theme) {
        ctx_.available_width = peek_card_width;
    }

    std::optional<PeekCardLayout> footnote_card(std::string_view label, const std::shared_ptr<const EmbedContent>& content) override {
        const Icon quote = builtin_icon("quote").value_or(Icon{});
        const std::string title = "Footnote " + std::string(label);
        std::optional<note_layout::EmbedSpan> span;
        std::optional<std::string> message;
        if (content) {
            span = note_layout::EmbedSpan{content, 0, content->lines.size(), ctx_.link_folder};
        } else {
            message = missing_footnote_text(label);
        }
        return card_of(note_layout::layout_embedded_note(ctx_, title, "", quote, span, std::move(message), 0, 0));
    }

    std::optional<PeekCardLayout> link_card(std::string_view target) override {
        const std::string line = "![[" + std::string(target) + "]]";
        if (auto picture = parse_picture_embed(line)) return card_of(note_layout::layout_picture(ctx_, picture->path, 0, 0));
        if (auto embed = note_layout::embed_of_line(line)) return card_of(note_layout::layout_embed(ctx_, *embed, 0, 0));
        return std::nullopt;
    }

private:
    PeekCardLayout card_of(note_layout::EmbedLayout card) const {
        auto block = std::make_shared<note_layout::LineLayout>();
        const ImVec2 size(card.width, card.height);
        block->embed = std::make_shared<const note_layout::EmbedLayout>(std::move(card));
        PeekCardLayout out;
        out.size = size;
        out.paint = [block, &theme = theme_, fonts = ctx_.fonts](ImDrawList* dl, ImVec2 at) {
            paint_embedded_note(dl, *block, theme, fonts, at.x, at.y);
        };
        return out;
    }

    note_layout::LayoutContext ctx_;
    const Theme& theme_;
};

}  // namespace

void link_peek_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    GuiContext& g = gui();
    LinkPeek& peek = g.memory().get_or_insert<LinkPeek>(f.ids.peek);
    const std::optional<ImVec2>& pointer = f.input.pointer;

    PeekHover hover;
    hover.pointer = pointer;
    hover.hovering = f.writable && pointer && pointer->x >= f.rect.Min.x && pointer->x <= f.rect.Max.x &&
                     pointer->y >= f.rect.Min.y && pointer->y <= f.rect.Max.y;
    hover.outside_editor = !pointer || !f.rect.Contains(*pointer);
    const bool menus_open =
        e.slash_menu.phase != SlashMenuPhase::Closed || e.link_menu.phase != LinkMenuPhase::Closed;
    if (hover.hovering && f.text_area.hovered && !menus_open && e.drag_mode != DragMode::TableScroll) {
        const CharIdx at = char_at_point(e, f.rows, f.column.left, pointer->x, pointer->y);
        if (auto link = link_at_position(e, at)) {
            if (link->kind == FollowLink::Kind::Vault) {
                hover.found_kind = PeekKind::Link;
                hover.found_target = link->target;
            }
        } else if (auto note = footnote_ref_at_char(e, at); note && note->is_reference) {
            hover.found_kind = PeekKind::Footnote;
            hover.found_target = note->label;
        }
    }
    if (auto again = track_peek(peek, hover, f.input.time)) g.request_repaint_after(*again);
    if (!peek.kind) return;

    LayoutPeekCards cards(f.layout_ctx(), *f.params.theme);
    PeekFrameInput in;
    in.editor_id = f.ids.text;
    in.theme = f.params.theme;
    in.ctrl = f.input.modifiers.ctrl;
    in.now = f.input.time;
    in.last_edit = e.last_caret_move;
    in.cards = f.params.peek_cards ? f.params.peek_cards : &cards;
    in.parse_options = f.params.parse_options;
    const PeekFrameResult r = show_link_peek(peek, e.doc.rope(), e.footnote_defs, in, [&](std::string_view label) {
        return footnote_definition_position(e, label);
    });
    if (r.repaint_after) g.request_repaint_after(*r.repaint_after);
    if (r.follow) f.response.link = FollowLink{FollowLink::Kind::Vault, *r.follow};
    if (r.caret_to) {
        e.doc.set_selection(Selection::caret(*r.caret_to));
        e.reveal_request = true;
    }
}

}  // namespace tavrik
