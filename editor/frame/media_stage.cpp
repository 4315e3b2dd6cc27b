// The end of stage 23 and what follows it: a player card or video row on every media block in
// view, then, after the paint span, tips on formulas that failed, repaints for animated
// pictures and hovered pictures asked from the picture store.

#include <algorithm>
#include <limits>

#include "core/document/edit_text.h"
#include "core/markdown/embeds.h"
#include "editor/frame/frame_stages.h"
#include "editor/frame/media_controls.h"
#include "editor/view/placed_walk.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/media_row.h"

namespace tavrik {

namespace {

KitContext frame_kit(const EditorFrame& f) {
    static const FontFace face = default_ui_face();
    return KitContext{*f.params.theme, face};
}

}  // namespace

void media_blocks_stage(EditorFrame& f) {
    if (!f.params.theme) return;
    const KitContext kit = frame_kit(f);
    const Id media_id = id_with(f.ids.text, "media");
    std::optional<MediaAction> action;
    walk_placed_lines(f.rows, f.column.left, [&](const VisitedLine& v) {
        const auto& m = v.layout().player;
        if (!m) return false;
        const ImRect r(v.x, v.y + m->top, v.x + m->width, v.y + m->top + m->height);
        if (!r.Overlaps(f.rect)) return false;
        const Id id = id_with(media_id, v.placed->line);
        if (m->video) {
            std::optional<RowButton> play;
            if (m->path)
                play = RowButton{builtin_icon("play").value_or(Icon{}), "Play in your video player"};
            const Icon film = builtin_icon("film").value_or(Icon{});
            if (action_row(kit, r, id, film, m->title, video_subline(*m), play) && m->path)
                action = MediaAction{MediaAction::Kind::OpenOutside, *m->path, 0, 0};
        } else {
            const AudioPlayerView view = audio_view(*m, f.params.media_playing);
            const auto [answer, position] = audio_player(kit, r, id, view);
            if (auto a = audio_action(answer, position, *m, view)) action = std::move(a);
        }
        return false;
    });
    if (action) f.response.media = std::move(action);
    // The page bar under each PDF page in view (its clicks are the pointer stage's).
    if (!f.painter) return;
    walk_placed_lines(f.rows, f.column.left, [&](const VisitedLine& v) {
        const auto& page = v.layout().pdf_page;
        if (!page || !page->header) return false;
        const float top = v.y + page->top + page->picture_height;
        const ImRect bar(v.x, top, v.x + page->width, v.y + page->top + page->height);
        if (!bar.Overlaps(f.rect)) return false;
        const PointerAt at{f.input.pointer.has_value(), f.input.pointer.value_or(ImVec2())};
        pdf_page_bar(PdfPageBarView{page->shown != 0, page->page_count, bar, page->page_index}, f.painter, kit, at);
        return false;
    });
}

void pictures_and_formulas_stage(EditorFrame& f) {
    GuiContext& g = gui();
    // Formulas that failed: their error while the pointer rests on them.
    if (f.params.theme) {
        const KitContext kit = frame_kit(f);
        const Id base = id_with(f.ids.text, "math-error");
        walk_placed_lines(f.rows, f.column.left, [&](const VisitedLine& v) {
            const auto& items = v.layout().inline_formulas;
            const float ox = v.x, oy = v.y + v.layout().text_offset;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const auto& it = items[i];
                if (!it.render || it.render->kind != note_layout::PictureState::Kind::Failed || it.render->error.empty())
                    continue;
                const ImRect r(ox + it.left - 2.0f, oy + it.top - 2.0f, ox + it.right + 2.0f, oy + it.bottom + 2.0f);
                const Response area = interact(r, id_with(id_with(base, v.placed->line), i), Sense::hover());
                hover_tip(kit, area, it.render->error);
            }
            return false;
        });
    }

    // Animated pictures: one repaint at the earliest next frame.
    bool any = false;
    double earliest = std::numeric_limits<double>::infinity();
    walk_placed_lines(f.rows, f.column.left, [&](const VisitedLine& v) {
        if (const auto& fig = v.layout().figure; fig && fig->next_frame) {
            any = true;
            earliest = std::min(earliest, *fig->next_frame);
        }
        return false;
    });
    schedule_animation_repaint(g, any, earliest);

    // The picture under the pointer stays warm in the picture store.
    const std::optional<ImVec2>& p = f.input.pointer;
    if (!p || !f.rect.Contains(*p) || !f.params.pictures) return;
    const Rope& rope = f.editor.doc.rope();
    walk_placed_lines(f.rows, f.column.left, [&](const VisitedLine& v) {
        const auto& fig = v.layout().figure;
        if (!fig || fig->picture.kind != note_layout::PictureState::Kind::Ready || fig->drawn_block) return false;
        const float left = v.x + fig->left, top = v.y + fig->top;
        if (p->x < left || p->x > left + fig->width || p->y < top || p->y > top + fig->height) return false;
        if (v.placed->line >= rope.len_lines()) return true;
        if (auto embed = parse_picture_embed(line_text(rope, LineIdx(v.placed->line))))
            (void)cached_image(f.params.pictures, embed->path, embed->width);
        return true;
    });
}

}  // namespace tavrik
