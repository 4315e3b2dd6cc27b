#include "editor/layout/laid_line.h"

#include <cmath>

namespace tavrik::note_layout {

LineHeights line_layout_height(const LineLayout& line) {
    float h = line.top_space + line.text_height;
    if (line.figure) h += line.figure->height + 16.0f;
    if (line.embed) h += line.embed->height + 16.0f;
    if (line.pdf_page) h += line.pdf_page->height + 16.0f;
    if (line.player) h += line.player->height + 16.0f;
    LineHeights out{h, h};
    if (line.columns) out.full += line.columns->height + 16.0f;
    return out;
}

std::optional<ColumnHit> hit_columns(const ColumnsLayout& columns, float x, float y) {
    const ColumnLayout* best = nullptr;
    float best_d = 0.0f;
    for (const ColumnLayout& c : columns.columns) {
        if (c.lines.empty()) continue;
        float lo = columns.stacked ? c.top : c.left;
        float hi = columns.stacked ? c.bottom : c.right;
        float p = columns.stacked ? y : x;
        float d = std::fabs(p - (lo + hi) * 0.5f) - (hi - lo) * 0.5f;
        if (!best || d < best_d) {
            best = &c;
            best_d = d;
        }
    }
    if (!best) return std::nullopt;
    const PlacedLine* hit = &best->lines.back();
    for (const PlacedLine& l : best->lines) {
        if (best->top + l.y + line_layout_height(l.layout).full > y) {
            hit = &l;
            break;
        }
    }
    return ColumnHit{hit, best->left + hit->layout.indent,
                     best->top + hit->y + hit->layout.top_space};
}

}  // namespace tavrik::note_layout
