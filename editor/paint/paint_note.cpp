#include "editor/paint/paint_note.h"

#include "shared/utf8.h"

#include <algorithm>
#include <cmath>

#include "core/document/edit_text.h"
#include "shared/utf8.h"
#include "editor/layout/table_handles.h"
#include "editor/input/table_hooks.h"
#include "editor/paint/block_paint.h"
#include "editor/view/pointer_targets.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/media_row.h"

namespace tavrik {

namespace {

using NLayout = note_layout::LineLayout;
using note_layout::PlacedLine;

// Where the block's text galley starts.
ImVec2 text_origin(const NotePaint& in, const PlacedLine& p) {
    return ImVec2(in.column_left + p.layout.indent, p.y + p.layout.top_space + p.layout.text_offset);
}

bool is_wide_table(const NotePaint& in, const NLayout& l) {
    return l.marker.kind == note_layout::MarkerKind::TableRow && l.marker.column_x &&
           !l.marker.column_x->empty() && l.marker.column_x->back() + l.marker.column_inset > in.column_width;
}

std::size_t shown_column(const NLayout& l, std::size_t source) {
    if (l.source_to_shown.empty()) return source;
    return source < l.source_to_shown.size() ? l.source_to_shown[source] : l.source_to_shown.back();
}

float ascent_of(const NLayout& l) {
    if (!l.shaped || l.shaped->rows.empty()) return l.row_height;
    return l.shaped->rows.front().rect.GetHeight();
}

struct LineSpan {
    CharIdx start;  // the line's first character
    CharIdx end;    // before its line break
};

LineSpan span_of(const NoteEditor& e, std::uint64_t line) {
    const LineIdx l(line);
    return {e.doc.rope().line_to_char(l), e.doc.line_content_end(l)};
}

// Paints [a, b) where it falls on the block, one rectangle per wrapped row; a range going on
// past a row's end gets 6 points more.
void paint_range(ImDrawList* dl, const NotePaint& in, const PlacedLine& p, CharIdx a, CharIdx b, Color32 fill_colour) {
    const NLayout& l = p.layout;
    if (!l.shaped || a >= b) return;
    const LineSpan span = span_of(in.editor, p.line);
    if (b < span.start || a > span.end) return;
    if (b == span.start) return;
    const std::size_t s = shown_column(l, std::max(a, span.start).value - span.start.value);
    const std::size_t e = shown_column(l, std::min(b, span.end).value - span.start.value);
    const bool past_line = b > span.end;
    const Galley& g = *l.shaped;
    const ImVec2 o = text_origin(in, p);
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
        const GalleyRow& row = g.rows[r];
        const std::size_t rb = row.char_begin.value;
        const std::size_t re = row.char_end.value - (row.ends_with_newline ? 1 : 0);
        const bool last = r + 1 == g.rows.size();
        if (e < rb || s > re) continue;
        const std::size_t from = std::max(s, rb), to = std::min(e, re);
        const bool goes_on = last ? past_line : e > re;
        if (from == to && !goes_on) continue;
        const float x0 = g.pos_from_char(CharIdx(from)).Min.x;
        float x1 = g.pos_from_char(CharIdx(to)).Min.x;
        if (to == re && !last) x1 = row.rect.Min.x + (row.glyph_end > row.glyph_begin
                                                          ? g.glyphs[row.glyph_end - 1].x + g.glyphs[row.glyph_end - 1].advance
                                                          : 0.0f);
        if (goes_on) x1 += 6.0f;
        fill(dl, ImRect(o.x + x0, o.y + row.rect.Min.y, o.x + x1, o.y + row.rect.Max.y), 3.0f, fill_colour);
    }
}

// Runs `paint` with the clip narrowed to the text column for a wide table's row.
template <class F>
void with_column_clip(ImDrawList* dl, const NotePaint& in, const NLayout& l, F&& paint) {
    if (!is_wide_table(in, l)) {
        paint();
        return;
    }
    dl->PushClipRect(ImVec2(in.column_left + l.marker.column_inset - 1.0f, in.rect.Min.y),
                     ImVec2(in.column_left + in.column_width + 1.0f, in.rect.Max.y), true);
    paint();
    dl->PopClipRect();
}

Color32 rgba(std::uint32_t c) {
    return Color32::from_straight(static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16),
                                  static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c));
}

void paint_gutter(ImDrawList* dl, const NotePaint& in) {
    if (!in.fonts) return;
    const NoteEditor& e = in.editor;
    const std::uint64_t caret_line = e.doc.rope().char_to_line(e.doc.primary_selection().head).value;
    TextFormat f;
    f.family = std::string(family_monospace);
    f.size = e.body_font_size * 0.78f;
    for (const PlacedLine& p : in.rows) {
        const Color32 c = p.line == caret_line ? in.theme.text_muted : in.theme.text_faint;
        f.color = c;
        GalleyPtr g = layout(*in.fonts, LayoutJob::single_row(std::to_string(p.line + 1), f, 1e9f));
        float mid;
        const NLayout& l = p.layout;
        if (l.shaped && !l.shaped->rows.empty())
            mid = p.y + l.top_space + l.text_offset + l.shaped->rows.front().rect.GetHeight() * 0.5f;
        else
            mid = p.y + note_layout::line_layout_height(l).full * 0.5f;
        paint_galley(dl, ImVec2(in.column_left - 14.0f - g->rect.GetWidth(), mid - g->rect.GetHeight() * 0.5f), g, c);
    }
}

void paint_chevrons(ImDrawList* dl, const NotePaint& in, const PlacedLine& p, std::uint8_t state) {
    const NoteEditor& e = in.editor;
    for (const FoldEntry& f : e.lists.folds) {
        if (f.head != p.line || f.kind == 0) continue;
        const bool folded = state == 1;
        const float bottom = p.y + note_layout::line_layout_height(p.layout).full;
        const bool hovered = in.pointer && in.pointer->x >= in.rect.Min.x && in.pointer->x <= in.rect.Max.x &&
                             in.pointer->y >= p.y && in.pointer->y <= bottom;
        if (!folded && !hovered && f.kind != 3) continue;
        const HandleCentre c = fold_handle_centre(p.layout, in.column_left + p.layout.indent,
                                                  p.y + p.layout.top_space + p.layout.text_offset);
        const ImRect box(c.x - 7.0f, c.y - 7.0f, c.x + 7.0f, c.y + 7.0f);
        if (auto i = builtin_icon(folded ? "chevron-right" : "chevron-down"))
            paint_icon(in.theme.icons, dl, i->number, i->custom, box, folded ? in.theme.text_muted : in.theme.text_faint,
                       14.0f, 14.0f);
        break;
    }
}

void paint_underlines(ImDrawList* dl, const NotePaint& in, const PlacedLine& p) {
    const NoteEditor& e = in.editor;
    auto it = e.misspelling_map.find(LineIdx(p.line));
    if (it == e.misspelling_map.end() || !p.layout.shaped) return;
    const CharIdx caret = e.doc.primary_selection().head;
    const bool typing_here = in.focused && in.writable && e.doc.rope().char_to_line(caret).value == p.line;
    const LineSpan span = span_of(e, p.line);
    const Galley& g = *p.layout.shaped;
    const ImVec2 o = text_origin(in, p);
    for (const auto& [s, en] : it->second) {
        if (typing_here && s <= caret && caret <= en) continue;
        if (s < span.start || en > span.end) continue;
        const ImRect a = g.pos_from_char(CharIdx(shown_column(p.layout, s.value - span.start.value)));
        const ImRect b = g.pos_from_char(CharIdx(shown_column(p.layout, en.value - span.start.value)));
        if (std::fabs(a.Min.y - b.Min.y) > 0.5f || b.Min.x <= a.Min.x) continue;
        const float base = o.y + a.Min.y + 1.0f + std::min(ascent_of(p.layout), a.GetHeight());
        const std::vector<ImVec2> pts = zigzag_points(o.x + a.Min.x, o.x + b.Min.x, base);
        dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), in.theme.danger.to_imgui(), 0, 1.2f);
    }
}

void paint_find_matches(ImDrawList* dl, const NotePaint& in) {
    const NoteEditor& e = in.editor;
    if (!e.find || e.find->matches.empty() || !e.find->matches_stamp ||
        e.find->matches_stamp->second != e.doc.change_counter())
        return;
    const auto& m = e.find->matches;
    for (const PlacedLine& p : in.rows) {
        const LineSpan span = span_of(e, p.line);
        auto first = std::partition_point(m.begin(), m.end(), [&](const FindCharRange& r) { return r.end <= span.start; });
        for (auto it = first; it != m.end() && it->start <= span.end; ++it) {
            const bool current = e.find->current && *e.find->current == static_cast<std::size_t>(it - m.begin());
            with_column_clip(dl, in, p.layout, [&] {
                paint_range(dl, in, p, it->start, it->end, current ? in.theme.accent_soft : in.theme.highlight_bg);
            });
        }
    }
}

void paint_table_affordances(ImDrawList* dl, const NotePaint& in) {
    NoteEditor& e = const_cast<NoteEditor&>(in.editor);
    TableContext tc = table_context(e);
    const note_layout::TextColumn column{in.column_left, in.column_width};
    for (const auto& b : note_layout::table_scrollbars(tc, e.table_scroll, in.rows, column)) {
        const bool over = in.pointer && in.pointer->x >= b.track.left && in.pointer->x <= b.track.right &&
                          in.pointer->y >= b.track.top - 5.0f && in.pointer->y <= b.track.bottom + 5.0f;
        const bool active = over || (in.table_drag && *in.table_drag == b.table_line);
        const float lift = active ? 3.0f : 0.0f;
        fill(dl, ImRect(b.track.left, b.track.top - lift, b.track.right, b.track.bottom), 3.0f, in.theme.border);
        fill(dl, ImRect(b.thumb.left, b.thumb.top - lift, b.thumb.right, b.thumb.bottom), 3.0f,
             active ? in.theme.text_muted : in.theme.text_faint);
    }
    std::optional<note_layout::PointerPos> pointer;
    if (in.pointer) pointer = note_layout::PointerPos{in.pointer->x, in.pointer->y};
    for (const auto& h : note_layout::table_handles(tc, e.focused, in.rows, pointer, column)) {
        const ImRect r(h.rect.left, h.rect.top, h.rect.right, h.rect.bottom);
        const bool hovered = in.pointer && in.pointer->x >= r.Min.x - 2.0f && in.pointer->x <= r.Max.x + 2.0f &&
                             in.pointer->y >= r.Min.y - 2.0f && in.pointer->y <= r.Max.y + 2.0f;
        using K = note_layout::TableHandleKind;
        if (h.kind == K::RowGrip || h.kind == K::ColumnGrip) {
            table_grip(dl, in.theme, r, hovered, h.kind == K::ColumnGrip);
            continue;
        }
        fill(dl, r, 4.0f, hovered ? in.theme.hover : in.theme.code_bg);
        const float half = 0.5f * std::min({r.GetWidth(), r.GetHeight(), 12.0f});
        const ImVec2 c = r.GetCenter();
        paint_icon(in.theme.icons, dl, icon_plus, 0, ImRect(c.x - half, c.y - half, c.x + half, c.y + half),
                   hovered ? in.theme.text_muted : in.theme.text_faint, 2.0f * half, 2.0f * half);
    }
}

}  // namespace

std::uint8_t fold_state_of(const NoteEditor& e, std::uint64_t line) {
    const Rope& rope = e.doc.rope();
    for (const FoldEntry& f : e.lists.folds) {
        if (f.head != line) continue;
        bool folded = (e.lists.fold_toggles.count(f.key) > 0) != (f.folded_by_default != 0);
        if (folded && e.focused) {
            for (const Selection& s : e.doc.selections()) {
                const std::uint64_t l = rope.char_to_line(s.head).value;
                if (f.start <= l && l < f.end) folded = false;
            }
        }
        return folded ? 1 : 0;
    }
    return 2;
}

std::vector<ImVec2> zigzag_points(float x0, float x1, float base_y) {
    std::vector<ImVec2> out;
    const std::size_t n = static_cast<std::size_t>(std::floor((x1 - x0) / 2.5f)) + 1;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(x0 + 2.5f * static_cast<float>(i), base_y + (i % 2 == 0 ? 1.2f : -1.2f));
    return out;
}

std::optional<CharPlace> place_of_char(const NotePaint& in, CharIdx position) {
    const NoteEditor& e = in.editor;
    const Rope& rope = e.doc.rope();
    if (position > rope.len_chars()) position = rope.len_chars();
    const std::uint64_t line = rope.char_to_line(position).value;
    for (std::size_t i = 0; i < in.rows.size(); ++i) {
        const PlacedLine& p = in.rows[i];
        if (p.line != line || !p.layout.shaped) continue;
        const LineSpan span = span_of(e, line);
        const std::size_t col = std::min(position, span.end).value - span.start.value;
        const ImRect r = p.layout.shaped->pos_from_char(CharIdx(shown_column(p.layout, col)));
        const ImVec2 o = text_origin(in, p);
        CharPlace out;
        out.row = i;
        out.caret = ImRect(o.x + r.Min.x, o.y + r.Min.y, o.x + r.Max.x, o.y + r.Max.y);
        out.ascent_bottom = out.caret.Min.y + std::min(ascent_of(p.layout), r.GetHeight());
        out.wide_table = is_wide_table(in, p.layout);
        return out;
    }
    return std::nullopt;
}

PaintRequests paint_note_body(ImDrawList* dl, const NotePaint& in) {
    PaintRequests out;
    const NoteEditor& e = in.editor;
    const Theme& th = in.theme;

    // 1. Gutter or block backgrounds.
    if (e.code_language) paint_gutter(dl, in);
    else paint_block_backgrounds(e, dl, in.rows, th, BlockColumn{in.column_left, in.column_width});

    // 2. Other people's selections.
    const CharIdx len(e.doc.rope().len_chars());
    for (const RemoteCaret& c : e.remote_carets) {
        const CharIdx a = std::min(c.anchor, len), h = std::min(c.head, len);
        if (a == h) continue;
        const Color32 fill_colour = rgba(c.colour).scaled(0.22f);
        for (const PlacedLine& p : in.rows)
            with_column_clip(dl, in, p.layout, [&] { paint_range(dl, in, p, std::min(a, h), std::max(a, h), fill_colour); });
    }

    // 3. The user's selections.
    for (const Selection& s : e.doc.selections()) {
        if (s.is_empty()) continue;
        for (const PlacedLine& p : in.rows)
            with_column_clip(dl, in, p.layout, [&] { paint_range(dl, in, p, s.start(), s.end(), th.selection); });
    }

    // 4. Find matches.
    paint_find_matches(dl, in);

    // 5. Blocks with their chevrons, underlines and embedded notes.
    for (const PlacedLine& p : in.rows) {
        const std::uint8_t state = fold_state_of(e, p.line);
        const float x = in.column_left + p.layout.indent;
        const float y = p.y + p.layout.top_space;
        with_column_clip(dl, in, p.layout, [&] { paint_block(dl, p.layout, th, in.fonts, state, x, y, in.pointer); });
        paint_chevrons(dl, in, p, state);
        paint_underlines(dl, in, p);
        paint_embedded_note(dl, p.layout, th, in.fonts, x, y);
        paint_column_group(dl, &e, p.layout, th, in.fonts, x, y, in.pointer);
    }

    // 6. Table affordances.
    if (in.writable) paint_table_affordances(dl, in);
    return out;
}

PaintRequests paint_carets(ImDrawList* dl, const NotePaint& in) {
    PaintRequests out;
    const NoteEditor& e = in.editor;
    const Theme& th = in.theme;
    const CharIdx len(e.doc.rope().len_chars());

    // Other people's carets and their name labels.
    for (const RemoteCaret& c : e.remote_carets) {
        auto place = place_of_char(in, std::min(c.head, len));
        if (!place) continue;
        const Color32 colour = rgba(c.colour);
        const ImRect bar(place->caret.Min.x - 1.0f, place->caret.Min.y, place->caret.Min.x + 1.0f, place->ascent_bottom);
        fill(dl, bar, 1.0f, colour);
        const double age = in.now - c.moved_at;
        if (age >= 3.0) {
            fill(dl, ImRect(bar.GetCenter().x - 2.0f, bar.Min.y - 2.0f, bar.GetCenter().x + 2.0f, bar.Min.y + 2.0f), 1.0f,
                 colour);
            continue;
        }
        if (in.fonts) {
            const Color straight = colour.to_straight();
            const bool dark = 299 * straight.r + 587 * straight.g + 114 * straight.b < 150001;
            TextFormat f;
            f.size = 11.0f;
            f.color = dark ? Color32::rgb(0xff, 0xff, 0xff) : Color32::rgb(0x14, 0x14, 0x18);
            GalleyPtr g = layout(*in.fonts, LayoutJob::single_row(c.name, f, 1e9f));
            const ImVec2 corner(bar.Min.x, bar.Min.y - g->rect.GetHeight() - 3.0f);
            fill(dl, ImRect(corner.x, corner.y, corner.x + g->rect.GetWidth() + 8.0f, corner.y + g->rect.GetHeight() + 2.0f),
                 3.0f, colour);
            paint_galley(dl, ImVec2(corner.x + 4.0f, corner.y + 1.0f), g, f.color);
        }
        out.repaint(std::max(3.0 - age, 0.05));
    }

    // The user's carets.
    std::optional<CharPlace> primary_place = place_of_char(in, e.doc.primary_selection().head);
    if (in.focused) {
        const double t = in.now - e.last_caret_move;
        bool hidden = false;
        if (in.caret_blink && t <= 5.0 && t >= 0.0) {
            const double frac = t - std::floor(t);
            hidden = frac >= 0.55;
            out.repaint((frac < 0.55 ? 0.55 : 1.0) - frac + 0.02);
        }
        if (!hidden || e.composition_text) {
            for (const Selection& s : e.doc.selections()) {
                auto place = place_of_char(in, s.head);
                if (!place) continue;
                const ImRect bar(place->caret.Min.x - 1.0f, place->caret.Min.y, place->caret.Min.x + 1.0f,
                                 place->ascent_bottom);
                with_column_clip(dl, in, in.rows[place->row].layout, [&] { fill(dl, bar, 1.0f, th.accent); });
            }
        }
    }

    // The input method's composition.
    if (e.composition_text && primary_place && in.fonts) {
        TextFormat f;
        f.size = 16.0f;
        f.color = th.heading;
        GalleyPtr g = layout(*in.fonts, LayoutJob::single_row(*e.composition_text, f, 1e9f));
        const float x = primary_place->caret.Min.x, top = primary_place->caret.Min.y;
        const float h = std::max(primary_place->caret.GetHeight(), g->rect.GetHeight());
        const ImRect box(x - 2.0f, top - 2.0f, x + g->rect.GetWidth() + 2.0f, top + h + 2.0f);
        fill(dl, box, 3.0f, th.raised);
        paint_galley(dl, ImVec2(x, top), g, th.heading);
        dl->AddLine(ImVec2(x, box.Max.y - 1.0f), ImVec2(x + g->rect.GetWidth(), box.Max.y - 1.0f), th.accent.to_imgui(),
                    1.0f);
        // The composition's own cursor, where the input method puts it (its end when it says none).
        float cursor_x = x + g->rect.GetWidth();
        if (e.composition_cursor) {
            const std::string& text = *e.composition_text;
            const std::string before = text.substr(0, utf8_byte_of_char(text, e.composition_cursor->value));
            cursor_x = x + layout(*in.fonts, LayoutJob::single_row(before, f, 1e9f))->rect.GetWidth();
        }
        fill(dl, ImRect(cursor_x - 0.5f, top, cursor_x + 0.5f, top + h), 0.0f, th.heading);
    }
    // Only the focused editor tells the input method where its candidates belong.
    if (primary_place && in.focused) out.ime_at = ImVec2(primary_place->caret.Min.x, primary_place->caret.Max.y);
    return out;
}

}  // namespace tavrik
