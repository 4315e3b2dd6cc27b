#include "editor/view/pointer_targets.h"

#include <algorithm>

#include "editor/view/placed_walk.h"
#include "ui/kit/widgets/media_row.h"

namespace tavrik {

namespace {

using note_layout::MarkerKind;

bool within(PointerPoint p, float cx, float cy, float d) {
    return cx - d <= p.x && p.x <= cx + d && cy - d <= p.y && p.y <= cy + d;
}

bool inside(PointerPoint p, float l, float t, float r, float b) {
    return l <= p.x && p.x <= r && t <= p.y && p.y <= b;
}

struct FigureRect {
    float left, top, right, bottom;
};

FigureRect figure_rect(const VisitedLine& v, const note_layout::FigureLayout& f) {
    const float l = v.x + f.left, t = v.y + f.top;
    return {l, t, l + f.width, t + f.height};
}

float marker_y(const VisitedLine& v) { return v.y + v.layout().text_offset; }

}  // namespace

HandleCentre fold_handle_centre(const note_layout::LineLayout& l, float mx, float my) {
    const note_layout::LineMarker& m = l.marker;
    if (m.kind == MarkerKind::Bullet) return {mx + m.x - 16.0f, my + m.y};
    if (m.kind == MarkerKind::TaskBox) return {mx + m.left - 12.0f, my + (m.top + m.bottom) * 0.5f};
    return {mx + l.indent - 16.0f, my + l.row_height * 0.5f};
}

std::optional<ButtonRect> figure_button(float left, float top, float width, float height) {
    if (width < 40.0f || height < 40.0f) return std::nullopt;
    const float right = left + width;
    return ButtonRect{right - 32.0f, top + 8.0f, right - 8.0f, top + 32.0f};
}

std::optional<std::uint64_t> hit_fold_handle(const PlacedLines& lines, float origin_x, PointerPoint p,
                                             const std::vector<FoldEntry>& folds) {
    return find_block(lines, origin_x, [&](const VisitedLine& v) -> std::optional<std::uint64_t> {
        const std::uint64_t line = v.placed->line;
        const bool candidate = std::any_of(folds.begin(), folds.end(), [&](const FoldEntry& f) {
            return f.head == line && f.kind != 0;
        });
        if (!candidate) return std::nullopt;
        const HandleCentre c = fold_handle_centre(v.layout(), v.x, marker_y(v));
        if (within(p, c.x, c.y, 11.0f)) return line;
        return std::nullopt;
    });
}

std::optional<std::uint64_t> hit_marker_toggle(const PlacedLines& lines, float origin_x, PointerPoint p) {
    return find_block(lines, origin_x, [&](const VisitedLine& v) -> std::optional<std::uint64_t> {
        const note_layout::LineMarker& m = v.layout().marker;
        const float my = marker_y(v);
        if (m.kind == MarkerKind::FoldToggle && within(p, v.x + m.x, my + m.y, 11.0f))
            return v.placed->line;
        if (m.kind == MarkerKind::Callout && m.foldable &&
            (within(p, v.x + m.chevron_x, my + m.chevron_y, 11.0f) || within(p, v.x + m.x, my + m.y, 11.0f)))
            return v.placed->line;
        return std::nullopt;
    });
}

std::optional<std::uint64_t> hit_task_box(const PlacedLines& lines, float origin_x, PointerPoint p) {
    return find_block(lines, origin_x, [&](const VisitedLine& v) -> std::optional<std::uint64_t> {
        const note_layout::LineMarker& m = v.layout().marker;
        if (m.kind != MarkerKind::TaskBox) return std::nullopt;
        const float my = marker_y(v);
        if (inside(p, v.x + m.left - 4.0f, my + m.top - 4.0f, v.x + m.right + 4.0f, my + m.bottom + 4.0f))
            return v.placed->line;
        return std::nullopt;
    });
}

std::optional<std::pair<std::uint64_t, note_layout::DrawnSource>> hit_drawn_block_button(
    const PlacedLines& lines, float origin_x, PointerPoint p) {
    using Answer = std::optional<std::pair<std::uint64_t, note_layout::DrawnSource>>;
    return find_block(lines, origin_x, [&](const VisitedLine& v) -> Answer {
        const auto& f = v.layout().figure;
        if (!f || !f->drawn_block) return std::nullopt;
        const FigureRect r = figure_rect(v, *f);
        const auto b = figure_button(r.left, r.top, f->width, f->height);
        if (b && inside(p, b->left, b->top, b->right, b->bottom))
            return std::make_pair(v.placed->line, *f->drawn_block);
        return std::nullopt;
    });
}

std::uint8_t pdf_strip_target(bool shown, std::uint64_t page_count, std::uint64_t page_index, float left,
                              float top, float right, float bottom, float x, float y) {
    const PdfPageBarView bar{shown, page_count, ImRect(left, top, right, bottom), page_index};
    const int answer = pdf_page_bar_hit(bar, ImVec2(x, y));
    return answer < 0 ? 255 : static_cast<std::uint8_t>(answer);
}

PdfStripHit hit_pdf_strip(const PlacedLines& lines, float origin_x, PointerPoint p) {
    auto found = find_block(lines, origin_x, [&](const VisitedLine& v) -> std::optional<PdfStripHit> {
        const auto& page = v.layout().pdf_page;
        if (!page || !page->header) return std::nullopt;
        const float t = v.y + page->top;
        const ImRect strip(v.x, t + page->picture_height, v.x + page->width, t + page->height);
        if (inside(p, strip.Min.x, strip.Min.y, strip.Max.x, strip.Max.y)) {
            const std::uint8_t answer = pdf_strip_target(page->shown != 0, page->page_count, page->page_index,
                                                         strip.Min.x, strip.Min.y, strip.Max.x, strip.Max.y, p.x, p.y);
            if (answer == 255) return std::nullopt;
            return PdfStripHit{&*page, static_cast<PdfStripTarget>(answer)};
        }
        if (page->has_picture && inside(p, v.x, t, v.x + page->width, t + page->picture_height))
            return PdfStripHit{&*page, PdfStripTarget::Page};
        return std::nullopt;
    });
    return found.value_or(PdfStripHit{});
}

std::optional<std::string> hit_embed(const PlacedLines& lines, float origin_x, PointerPoint p) {
    return find_block(lines, origin_x, [&](const VisitedLine& v) -> std::optional<std::string> {
        const auto& e = v.layout().embed;
        if (e && inside(p, v.x, v.y + e->top, v.x + e->width, v.y + e->top + e->height)) return e->target;
        return std::nullopt;
    });
}

std::optional<std::string> hit_figure_link(const PlacedLines& lines, float origin_x, PointerPoint p) {
    return find_block(lines, origin_x, [&](const VisitedLine& v) -> std::optional<std::string> {
        const auto& f = v.layout().figure;
        if (!f || !f->link) return std::nullopt;
        const FigureRect r = figure_rect(v, *f);
        if (inside(p, r.left, r.top, r.right, r.bottom)) return *f->link;
        return std::nullopt;
    });
}

bool hit_player(const PlacedLines& lines, float origin_x, PointerPoint p) {
    return find_block(lines, origin_x, [&](const VisitedLine& v) -> std::optional<bool> {
               const auto& s = v.layout().player;
               if (s && inside(p, v.x, v.y + s->top, v.x + s->width, v.y + s->top + s->height)) return true;
               return std::nullopt;
           })
        .has_value();
}

std::optional<std::uint64_t> hit_picture(const PlacedLines& lines, float origin_x, PointerPoint p) {
    return find_block(lines, origin_x, [&](const VisitedLine& v) -> std::optional<std::uint64_t> {
        const auto& f = v.layout().figure;
        if (!f || f->picture.kind != note_layout::PictureState::Kind::Ready || f->drawn != 0 || f->link)
            return std::nullopt;
        const FigureRect r = figure_rect(v, *f);
        if (inside(p, r.left, r.top, r.right, r.bottom)) return v.placed->line;
        return std::nullopt;
    });
}

}  // namespace tavrik
