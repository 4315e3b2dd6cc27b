#include "editor/paint/block_paint.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/parsed_line.h"
#include "editor/layout/layout_blocks.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_texture.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/media_row.h"

namespace tavrik {

namespace {

using NLayout = note_layout::LineLayout;
using note_layout::MarkerKind;
using note_layout::PlacedLine;

void icon(ImDrawList* dl, const Theme& th, const char* name, const ImRect& box, Color32 tint) {
    if (auto i = builtin_icon(name)) paint_icon(th.icons, dl, i->number, i->custom, box, tint, box.GetWidth(), box.GetWidth());
}

ImRect around(ImVec2 c, float half) { return ImRect(c.x - half, c.y - half, c.x + half, c.y + half); }

const ParsedLine* parsed_of(const NoteEditor& e, std::uint64_t line) {
    const auto& lines = *e.parsed_lines;
    return line < lines.size() ? &lines[line] : nullptr;
}

float extra_height(const NLayout& l) { return note_layout::line_layout_height(l).full - l.top_space; }

bool is_code(const ParsedLine* p) {
    return p && (p->kind == LineKind::Fence || p->kind == LineKind::Code || p->kind == LineKind::FrontMatterLine);
}

// A line a quote's bars run along: the quote's own, or an item's whose text is a quote.
bool is_quoted(const ParsedLine* p) {
    return p && (p->kind == LineKind::Quote || (p->kind == LineKind::ListItem && p->quote.depth > 0));
}

}  // namespace

CalloutLook callout_look(std::uint8_t kind) {
    static constexpr CalloutLook looks[] = {
        {"rename", "Note"},   {"list", "Abstract"}, {"info", "Info"},         {"check", "Todo"},
        {"bulb", "Tip"},      {"check", "Success"}, {"help", "Question"},     {"alert", "Warning"},
        {"close", "Failure"}, {"alert", "Danger"},  {"alert", "Bug"},         {"list", "Example"},
        {"quote", "Quote"}};
    return kind < std::size(looks) ? looks[kind] : looks[0];
}

void paint_block_backgrounds(const NoteEditor& e, ImDrawList* dl, const std::vector<PlacedLine>& blocks,
                             const Theme& th, BlockColumn col) {
    const float margin = e.block_outset;
    const float right = col.left + col.width;
    for (std::size_t i = 0; i < blocks.size();) {
        const PlacedLine& b = blocks[i];
        const ParsedLine* p = parsed_of(e, b.line);
        // Code panels: one per fence.
        if (is_code(p)) {
            std::size_t j = i + 1;
            if (p->role.code != RoleCode::FenceClose) {
                while (j < blocks.size()) {
                    const ParsedLine* q = parsed_of(e, blocks[j].line);
                    if (!is_code(q) || q->role.code == RoleCode::FenceOpen) break;
                    ++j;
                    if (q->role.code == RoleCode::FenceClose) break;
                }
            }
            const PlacedLine& last = blocks[j - 1];
            const float top = b.y + b.layout.top_space;
            const float bottom = last.y + note_layout::line_layout_height(last.layout).full;
            // A block inside a list item stands under the item's text.
            const float left = col.left + (p->list_depth > 0 && p->quote.depth == 0 ? b.layout.indent : 0.0f);
            fill(dl, ImRect(left - margin, top, right + margin, bottom), 0.0f, th.code_bg);
            i = j;
            continue;
        }
        // Rules.
        if (p && p->kind == LineKind::Rule) {
            const float w = std::max(1.0f, std::round(e.rule_width));
            const float mid = b.y + b.layout.top_space + b.layout.text_height * 0.5f;
            float from = col.left;
            if (b.layout.shaped && b.layout.shaped->char_count > 0)
                from = col.left + b.layout.indent + b.layout.shaped->rect.GetWidth() + 12.0f;
            const ImRect bar(from, std::round(mid - w * 0.5f), right, std::round(mid - w * 0.5f) + w);
            fill(dl, bar, w >= 3.0f ? w * 0.5f : 0.0f, th.border);
            ++i;
            continue;
        }
        // Quote and callout runs; a run inside a list item ("- > a") stands past the item's
        // text, and ends where the quote's place changes.
        if (is_quoted(p)) {
            const float quote_left = b.layout.quote_left;
            std::size_t j = i;
            std::uint8_t depth = 0;
            while (j < blocks.size()) {
                const ParsedLine* q = parsed_of(e, blocks[j].line);
                if (!is_quoted(q) || blocks[j].layout.quote_left != quote_left) break;
                depth = std::max(depth, q->quote.depth);
                ++j;
            }
            const float quote_x = col.left + quote_left;
            const float fs = e.body_font_size;
            // Callout tints first, so the bars stay on top.
            for (std::size_t k = i; k < j; ++k) {
                const ParsedLine* q = parsed_of(e, blocks[k].line);
                const std::uint8_t d = q->quote.depth;
                if (d == 0 || q->quote.callouts[d - 1] == NO_CALLOUT) continue;
                const Color32 tint = th.bg.mix(note_layout::callout_colour(th, q->quote.callouts[d - 1]), 0.1f);
                const float x = std::floor(quote_x - e.block_outset + fs * 1.25f * static_cast<float>(d - 1));
                const float top = blocks[k].y + blocks[k].layout.top_space;
                fill(dl, ImRect(x, top, right + e.block_outset - 6.0f * static_cast<float>(d - 1),
                                top + extra_height(blocks[k].layout)),
                     0.0f, tint);
            }
            for (std::uint8_t d = 0; d < depth && d < 4; ++d) {
                const float x = std::floor(quote_x - e.block_outset + fs * 1.25f * static_cast<float>(d));
                std::size_t k = i;
                while (k < j) {
                    const ParsedLine* q = parsed_of(e, blocks[k].line);
                    if (q->quote.depth <= d) {
                        ++k;
                        continue;
                    }
                    const std::uint8_t callout = q->quote.callouts[d];
                    std::size_t m = k + 1;
                    while (m < j) {
                        const ParsedLine* r = parsed_of(e, blocks[m].line);
                        if (r->quote.depth <= d || r->quote.callouts[d] != callout) break;
                        ++m;
                    }
                    const float top = blocks[k].y + blocks[k].layout.top_space;
                    const float bottom = blocks[m - 1].y + note_layout::line_layout_height(blocks[m - 1].layout).full;
                    const Color32 c = callout == NO_CALLOUT ? th.quote_bar : note_layout::callout_colour(th, callout);
                    fill(dl, ImRect(x, top, x + 3.0f, bottom), 1.0f, c);
                    k = m;
                }
            }
            i = j;
            continue;
        }
        ++i;
    }
}

namespace {

void paint_chevron(ImDrawList* dl, const Theme& th, ImVec2 c, bool folded) {
    icon(dl, th, folded ? "chevron-right" : "chevron-down", around(c, 7.0f), th.text_faint);
}

void paint_inline_backgrounds(ImDrawList* dl, const NLayout& l, ImVec2 origin) {
    const Galley& g = *l.shaped;
    if (!g.job) return;
    const auto& sections = g.job->sections;
    for (const GalleyRow& row : g.rows) {
        std::optional<ImRect> run;
        Color32 colour{};
        auto flush = [&] {
            if (!run) return;
            ImRect r = *run;
            r.Min.x -= 2.5f;
            r.Max.x += 2.5f;
            r.Min.y -= 1.0f;
            r.Max.y += 1.0f;
            r.Translate(origin);
            fill(dl, r, 4.0f, colour);
            run.reset();
        };
        for (std::uint32_t gi = row.glyph_begin; gi < row.glyph_end; ++gi) {
            const Glyph& gl = g.glyphs[gi];
            const Color32 bg = gl.section < sections.size() ? sections[gl.section].format.background : Color32{};
            if (bg.a == 0) {
                flush();
                continue;
            }
            const ImRect r(row.rect.Min.x + gl.x, row.rect.Min.y, row.rect.Min.x + gl.x + gl.advance, row.rect.Max.y);
            if (run && bg == colour && std::fabs(run->Max.x - r.Min.x) < 0.5f) {
                run->Max.x = r.Max.x;
            } else {
                flush();
                run = r;
                colour = bg;
            }
        }
        flush();
    }
}

}  // namespace

void paint_block(ImDrawList* dl, const NLayout& l, const Theme& th, FontRegistry* fonts, std::uint8_t fold_state,
                 float x, float y, std::optional<ImVec2> pointer) {
    const note_layout::LineMarker& m = l.marker;
    const ImVec2 mo(x, y + l.text_offset);
    switch (m.kind) {
    case MarkerKind::FoldToggle:
        if (fold_state != 2) paint_chevron(dl, th, ImVec2(mo.x + m.x, mo.y + m.y), fold_state == 1);
        break;
    case MarkerKind::Bullet: dl->AddCircleFilled(ImVec2(mo.x + m.x, mo.y + m.y), 2.6f, th.text_muted.to_imgui(), 16); break;
    case MarkerKind::TaskBox:
        paint_checkbox(dl, th, ImRect(mo.x + m.left, mo.y + m.top, mo.x + m.right, mo.y + m.bottom), th.text_faint,
                       m.checked ? 1.0f : 0.0f);
        break;
    case MarkerKind::Callout: {
        const Color32 c = note_layout::callout_colour(th, m.callout_type);
        const CalloutLook look = callout_look(m.callout_type);
        const ImVec2 at(mo.x + m.x, mo.y + m.y);
        icon(dl, th, look.icon, around(at, 8.0f), c);
        if (m.untitled && fonts) {
            const float size = (l.shaped && l.shaped->job && !l.shaped->job->sections.empty()
                                    ? l.shaped->job->sections.front().format.size
                                    : 16.0f) *
                               0.82f;
            TextFormat f;
            f.size = size;
            f.color = c;
            GalleyPtr title = layout(*fonts, LayoutJob::simple(look.title, f, 1e9f));
            paint_galley(dl, ImVec2(at.x + 16.0f, at.y - title->rect.GetHeight() * 0.5f), title, c);
        }
        if (m.foldable && fold_state != 2)
            paint_chevron(dl, th, ImVec2(mo.x + m.chevron_x, mo.y + m.chevron_y), fold_state == 1);
        break;
    }
    case MarkerKind::TableRow: {
        if (!m.column_x || m.column_x->empty()) break;
        const auto& cx = *m.column_x;
        const float top = y, bottom = y + m.rule_height;
        if (m.header) {
            fill_rect(dl, ImRect(x + cx.front(), top, x + cx.back(), bottom), CornerRadii{6, 6, 0, 0}, th.code_bg);
            line(dl, ImVec2(x + cx.front(), top + 0.5f), ImVec2(x + cx.back(), top + 0.5f), 1.0f, th.border);
        }
        for (float c : cx) line(dl, ImVec2(x + c + 0.5f, top), ImVec2(x + c + 0.5f, bottom), 1.0f, th.border);
        line(dl, ImVec2(x + cx.front(), bottom - 0.5f), ImVec2(x + cx.back(), bottom - 0.5f), m.header ? 1.5f : 1.0f,
             th.border);
        break;
    }
    case MarkerKind::None: break;
    }

    const ImVec2 text_at(x, y + l.text_offset);
    if (l.shaped) paint_inline_backgrounds(dl, l, text_at);

    if (l.figure) paint_picture_part(dl, *l.figure, th, fonts, th.text_faint, th.code_bg, x, y, pointer);
    if (l.pdf_page) paint_pdf_page(dl, *l.pdf_page, th, fonts, x, y);

    if (l.shaped) paint_galley(dl, text_at, l.shaped, th.text);
    if (l.hint && l.shaped && l.shaped->char_count == 0) paint_galley(dl, text_at, l.hint, th.text_faint);
}

void paint_picture_part(ImDrawList* dl, const note_layout::FigureLayout& f, const Theme& th, FontRegistry* fonts,
                        Color32 label_colour, Color32 fill_colour, float x, float y, std::optional<ImVec2> pointer) {
    const ImRect r(x + f.left, y + f.top, x + f.left + f.width, y + f.top + f.height);
    const std::string& label = f.message ? *f.message : f.picture.error;
    if (f.picture.kind == note_layout::PictureState::Kind::Ready && f.picture.texture) {
        dl->AddImage(f.picture.texture->id(), r.Min, r.Max);
    } else {
        // Without a texture the part shows its box and its label.
        fill(dl, r, 6.0f, fill_colour);
    }
    if (!label.empty() && fonts) {
        TextFormat tf;
        tf.size = 13.0f;
        tf.color = label_colour;
        GalleyPtr g = layout(*fonts, LayoutJob::single_row(label, tf, std::max(r.GetWidth() - 28.0f, 1.0f)));
        paint_galley(dl, ImVec2(r.Min.x + 14.0f, r.GetCenter().y - g->rect.GetHeight() * 0.5f), g, label_colour);
    }
    if (pointer && r.Contains(*pointer) && f.width >= 40.0f && f.height >= 40.0f) {
        const ImRect button(r.Max.x - 32.0f, r.Min.y + 8.0f, r.Max.x - 8.0f, r.Min.y + 32.0f);
        embed_corner_button(button, dl, th, PointerAt{true, *pointer});
    }
}

void paint_pdf_page(ImDrawList* dl, const note_layout::PdfPageLayout& page, const Theme& th, FontRegistry* fonts,
                    float x, float y) {
    // The page as a picture part: its texture, else its box with the failure or "on its way".
    note_layout::FigureLayout part;
    part.picture = page.picture;
    part.top = page.top;
    part.width = page.width;
    part.height = page.picture_height;
    part.message = page.message;
    paint_picture_part(dl, part, th, fonts, th.text_faint, th.code_bg, x, y, std::nullopt);
}

void paint_embedded_note(ImDrawList* dl, const NLayout& block, const Theme& th, FontRegistry* fonts, float x,
                         float y) {
    if (!block.embed) return;
    const note_layout::EmbedLayout& e = *block.embed;
    const ImRect card(x, y + e.top, x + e.width, y + e.top + e.height);
    fill(dl, card, 8.0f, th.raised);
    stroke_rect_inside(dl, card, CornerRadii::same(8.0f), 1.0f, th.border);
    const float header_y = card.Min.y + 18.0f;
    paint_icon(th.icons, dl, e.icon, around(ImVec2(card.Min.x + 22.0f, header_y), 10.0f), th.text_muted, 18.0f, 20.0f);
    if (e.title) paint_galley(dl, ImVec2(card.Min.x + 38.0f, header_y - e.title->rect.GetHeight() * 0.5f), e.title,
                              th.text_muted);
    icon(dl, th, "link", around(ImVec2(card.Max.x - 22.0f, header_y), 10.0f), th.text_muted);
    line(dl, ImVec2(card.Min.x + 1.0f, card.Min.y + 36.0f), ImVec2(card.Max.x - 1.0f, card.Min.y + 36.0f), 1.0f,
         th.border);
    const float body = card.Min.y + 36.0f + 8.0f;
    auto note = [&](std::string_view text) {
        if (!fonts) return;
        TextFormat tf;
        tf.size = 13.0f;
        tf.color = th.text_muted;
        GalleyPtr g = layout(*fonts, LayoutJob::single_row(text, tf, std::max(card.GetWidth() - 32.0f, 1.0f)));
        paint_galley(dl, ImVec2(card.Min.x + 16.0f, body), g, th.text_muted);
    };
    if (!e.found) {
        note("Not found");
        return;
    }
    if (e.message) note(*e.message);
    if (e.figure) paint_picture_part(dl, *e.figure, th, fonts, th.text_faint, th.code_bg, card.Min.x, body, std::nullopt);
    if (e.lines.empty()) return;

    // The content is cut at the card's bottom; a cut card fades out over its last 24 points.
    dl->PushClipRect(ImVec2(card.Min.x + 1.0f, card.Min.y + 37.0f), ImVec2(card.Max.x - 1.0f, card.Max.y - 1.0f), true);
    for (const PlacedLine& p : e.lines) {
        const float bx = card.Min.x + 16.0f + p.layout.indent;
        const float by = body + p.y + p.layout.top_space;
        paint_block(dl, p.layout, th, fonts, 2, bx, by);
        paint_embedded_note(dl, p.layout, th, fonts, bx, by);
        paint_column_group(dl, nullptr, p.layout, th, fonts, bx, by, std::nullopt);
    }
    dl->PopClipRect();
    if (e.truncated) {
        const ImRect fade(card.Min.x + 1.0f, card.Max.y - 25.0f, card.Max.x - 1.0f, card.Max.y - 1.0f);
        const ImU32 clear = th.raised.scaled(0.0f).to_imgui(), solid = th.raised.to_imgui();
        dl->AddRectFilledMultiColor(fade.Min, fade.Max, clear, clear, solid, solid);
    }
}

void paint_column_group(ImDrawList* dl, const NoteEditor* editor, const NLayout& block, const Theme& th,
                        FontRegistry* fonts, float x, float y, std::optional<ImVec2> pointer) {
    if (!block.columns) return;
    const note_layout::ColumnsLayout& cols = *block.columns;
    const ImVec2 o(x, y + cols.top);
    float grow = 23.0f;
    if (cols.columns.size() >= 2) {
        const auto& a = cols.columns[0];
        const auto& b = cols.columns[1];
        const float gap = cols.stacked ? b.top - a.bottom : b.left - a.right;
        grow = std::max(gap * 0.5f - 1.0f, 0.0f);
    }
    for (std::size_t i = 0; i < cols.columns.size(); ++i) {
        const note_layout::ColumnLayout& k = cols.columns[i];
        if (i > 0) {
            const note_layout::ColumnLayout& prev = cols.columns[i - 1];
            if (cols.stacked) {
                const float ly = o.y + std::round((prev.bottom + k.top) * 0.5f) + 0.5f;
                line(dl, ImVec2(o.x, ly), ImVec2(o.x + cols.width, ly), 1.0f, th.border);
            } else {
                const float lx = o.x + std::round((prev.right + k.left) * 0.5f) + 0.5f;
                line(dl, ImVec2(lx, o.y), ImVec2(lx, o.y + cols.height), 1.0f, th.border);
            }
        }
        const ImRect clip(o.x + k.left - grow, o.y + k.top - grow, o.x + k.right + grow, o.y + k.bottom + grow);
        dl->PushClipRect(clip.Min, clip.Max, true);
        if (editor) {
            std::vector<PlacedLine> placed;
            placed.reserve(k.lines.size());
            for (const PlacedLine& q : k.lines) placed.push_back(PlacedLine{q.layout, q.line, o.y + k.top + q.y});
            paint_block_backgrounds(*editor, dl, placed, th, BlockColumn{o.x + k.left, k.right - k.left});
        }
        for (const PlacedLine& q : k.lines) {
            const float bx = o.x + k.left + q.layout.indent;
            const float by = o.y + k.top + q.y + q.layout.top_space;
            paint_block(dl, q.layout, th, fonts, 2, bx, by, pointer);
            paint_embedded_note(dl, q.layout, th, fonts, bx, by);
        }
        dl->PopClipRect();
    }
}

}  // namespace tavrik
