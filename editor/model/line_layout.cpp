#include "core/document/edit_text.h"
#include "editor/model/line_layout.h"

#include <algorithm>
#include <cmath>

#include "editor/model/note_editor.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

std::size_t map_column(const ColumnMap& map, std::size_t column) {
    if (map.empty()) return 0;
    return column < map.size() ? map[column] : map.back();
}

std::size_t shown_of(const LaidLine& line, std::size_t source_column) {
    if (line.source_to_shown.empty() && line.shown_to_source.empty()) return source_column;
    return map_column(line.source_to_shown, source_column);
}

std::size_t source_of(const LaidLine& line, std::size_t shown_column) {
    if (line.source_to_shown.empty() && line.shown_to_source.empty()) return shown_column;
    return map_column(line.shown_to_source, shown_column);
}

std::size_t row_of_column(const LaidLine& line, std::size_t c) {
    for (std::size_t i = 0; i < line.rows.size(); ++i) {
        const LaidRow& r = line.rows[i];
        if (r.first <= c && c <= r.first + r.count && (r.ends_with_newline || c - r.first < r.count))
            return i;
    }
    return line.rows.empty() ? 0 : line.rows.size() - 1;
}

float x_of_column(const LaidLine& line, std::size_t c) {
    if (line.rows.empty()) return 0.0f;
    const LaidRow& r = line.rows[row_of_column(line, c)];
    if (r.caret_x.empty()) return 0.0f;
    std::size_t i = c >= r.first ? std::min(c - r.first, r.caret_x.size() - 1) : 0;
    return r.caret_x[i];
}

std::size_t column_at_x(const LaidRow& row, float x) {
    if (row.caret_x.empty()) return row.first;
    std::size_t best = 0;
    float best_d = INFINITY;
    // The row's own line break is no place for the caret; a wrapped row's last stop is the
    // next row's first, so it is left out too unless the row is the line's last.
    std::size_t stops = std::min(row.caret_x.size(), row.count + 1);
    for (std::size_t i = 0; i < stops; ++i) {
        float d = std::fabs(row.caret_x[i] - x);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return row.first + best;
}

std::shared_ptr<const LaidLine> lay_out_text(FontRegistry& fonts, std::string_view text,
                                             float font_size, float wrap_width) {
    TextFormat format;
    format.size = font_size;
    LayoutJob job = LayoutJob::simple(text, format, wrap_width);
    return laid_line_of(*layout(fonts, job));
}

std::shared_ptr<LaidLine> laid_line_of(const Galley& galley) {
    const Galley* g = &galley;
    auto line = std::make_shared<LaidLine>();
    for (const GalleyRow& gr : g->rows) {
        LaidRow row;
        row.first = gr.char_begin.value;
        std::size_t end = gr.char_end.value;
        row.ends_with_newline = gr.ends_with_newline;
        row.count = end - row.first - (gr.ends_with_newline ? 1 : 0);
        for (std::size_t c = row.first; c <= row.first + row.count; ++c) {
            // The caret after a wrapped row's last character stands at that row's right edge.
            float x;
            if (c == row.first + row.count && c > row.first) {
                ImRect before = g->pos_from_char(CharIdx(c - 1));
                auto glyph = g->glyph_of_char(CharIdx(c - 1));
                x = before.Min.x + (glyph ? g->glyphs[*glyph].advance : 0.0f);
            } else {
                x = g->pos_from_char(CharIdx(c)).Min.x;
            }
            row.caret_x.push_back(x);
        }
        row.top = gr.rect.Min.y;
        row.height = gr.rect.GetHeight();
        line->rows.push_back(std::move(row));
    }
    if (line->rows.empty()) line->rows.push_back(LaidRow{0, 0, false, {0.0f}, 0.0f, 0.0f});
    return line;
}

GalleyLineLayout::GalleyLineLayout(FontRegistry& fonts, float font_size, float wrap_width)
    : fonts_(fonts), font_size_(font_size), wrap_width_(wrap_width) {}

std::shared_ptr<const LaidLine> GalleyLineLayout::lay_out(const NoteEditor& editor, LineIdx line) {
    return lay_out_text(fonts_, line_text(editor.doc.rope(), line), font_size_,
                        wrap_width_);
}

}  // namespace tavrik
