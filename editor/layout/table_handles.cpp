#include "editor/layout/table_handles.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "core/markdown/table.h"

namespace tavrik::note_layout {

namespace {

struct TableRowBox {
    const PlacedLine* placed = nullptr;
    HandleRect rect;
};

TableRowBox row_box(const PlacedLine& p, float column_left) {
    const LineMarker& m = p.layout.marker;
    const std::vector<float>& x = *m.column_x;
    const float base = column_left + p.layout.indent;
    HandleRect r;
    r.left = (x.empty() ? 0.0f : x.front()) + base;
    r.right = (x.empty() ? 0.0f : x.back()) + base;
    r.top = p.y + p.layout.top_space;
    r.bottom = r.top + m.rule_height;
    return {&p, r};
}

bool is_table_row(const PlacedLine& p) {
    return p.layout.marker.kind == MarkerKind::TableRow && p.layout.marker.column_x;
}

}  // namespace

std::vector<TableScrollbar> table_scrollbars(const TableContext& tables, const TableScrolls& scroll,
                                             const std::vector<PlacedLine>& lines, TextColumn text_column) {
    std::vector<TableScrollbar> out;
    for (const PlacedLine& p : lines) {
        if (!is_table_row(p)) continue;
        auto range = table_range_at_line(tables, LineIdx(p.line));
        if (!range || p.line + 1 != range->end.value) continue;
        // A table in a list item scrolls in the room right of the item's text.
        const float inset = std::clamp(p.layout.marker.column_inset, 0.0f, std::max(text_column.width - 1.0f, 0.0f));
        const TextColumn column{text_column.left + inset, text_column.width - inset};
        const std::vector<float>& x = *p.layout.marker.column_x;
        const float total = x.empty() ? 0.0f : x.back();
        if (total <= column.width) continue;
        const float overflow = total - column.width;
        auto it = scroll.find(range->first);
        const float offset = std::clamp(it == scroll.end() ? 0.0f : it->second, 0.0f, overflow);
        const float bottom = p.y + p.layout.top_space + p.layout.marker.rule_height - 2.0f;
        const float top = bottom - 3.0f;
        const float thumb_w = std::max(column.width * column.width / total, 32.0f);
        const float thumb_left = column.left + (column.width - thumb_w) * offset / overflow;
        out.push_back({{column.left, top, column.left + column.width, bottom},
                       {thumb_left, top, thumb_left + thumb_w, bottom},
                       range->first.value,
                       overflow});
    }
    return out;
}

void drag_table_scrollbar(const TableContext& tables, TableScrolls& scroll,
                          const std::vector<PlacedLine>& lines, std::uint64_t table_line,
                          float grab, float pointer_x, TextColumn column) {
    for (const TableScrollbar& bar : table_scrollbars(tables, scroll, lines, column)) {
        if (bar.table_line != table_line) continue;
        const float thumb_w = bar.thumb.right - bar.thumb.left;
        const float track_w = bar.track.right - bar.track.left;
        float f = (pointer_x - grab - bar.track.left) / std::max(track_w - thumb_w, 1.0f);
        scroll[LineIdx(table_line)] = bar.overflow * std::clamp(f, 0.0f, 1.0f);
        return;
    }
}

std::vector<TableHandle> table_handles(const TableContext& tables, bool focused,
                                       const std::vector<PlacedLine>& lines,
                                       std::optional<PointerPos> pointer, TextColumn column) {
    std::optional<TableCellPos> caret;
    if (focused && tables.doc.selections().size() == 1)
        caret = table_cell_at(tables, tables.doc.primary_selection().head);

    // Consecutive rows of one table form a group.
    struct Group {
        TableRange range;
        std::vector<TableRowBox> rows;
    };
    std::vector<Group> groups;
    for (const PlacedLine& p : lines) {
        if (!is_table_row(p)) continue;
        auto range = table_range_at_line(tables, LineIdx(p.line));
        if (!range) continue;
        if (groups.empty() || groups.back().range.first != range->first)
            groups.push_back({*range, {}});
        groups.back().rows.push_back(row_box(p, column.left));
    }

    std::vector<TableHandle> out;
    const Rope& rope = tables.doc.rope();
    for (const Group& g : groups) {
        const std::uint64_t first = g.range.first.value, end = g.range.end.value;
        if (!tables.parse_current || end < first + 2 || end > rope.len_lines()) continue;
        if (!is_table_delimiter_row(line_text(rope, LineIdx(first + 1)))) continue;

        HandleRect box = g.rows.front().rect;
        for (const TableRowBox& r : g.rows) {
            box.left = std::min(box.left, r.rect.left);
            box.top = std::min(box.top, r.rect.top);
            box.right = std::max(box.right, r.rect.right);
            box.bottom = std::max(box.bottom, r.rect.bottom);
        }
        const float vis_left = std::max(box.left, column.left);
        const float vis_right = std::min(box.right, column.left + column.width);
        const std::vector<float>& pos = *g.rows.front().placed->layout.marker.column_x;
        const float origin = box.left - (pos.empty() ? 0.0f : pos.front());
        const bool hovering = pointer && pointer->x >= vis_left - 26.0f &&
                              pointer->x <= vis_right + 22.0f && pointer->y >= box.top - 16.0f &&
                              pointer->y <= box.bottom + 22.0f;
        const bool caret_here = caret && caret->table_line == g.range.first;
        auto row_number = [&](std::uint64_t line) { return line == first ? 0 : line - first - 1; };

        const TableRowBox* row = nullptr;
        if (hovering) {
            for (const TableRowBox& r : g.rows)
                if (r.rect.top <= pointer->y && pointer->y <= r.rect.bottom) {
                    row = &r;
                    break;
                }
        }
        std::optional<std::uint64_t> row_no = row ? std::optional(row_number(row->placed->line))
                                                  : std::nullopt;
        if (!row && caret_here) {
            row_no = caret->row;
            const std::uint64_t line = row_line(g.range.first, caret->row).value;
            for (const TableRowBox& r : g.rows)
                if (r.placed->line == line) row = &r;
        }
        std::optional<std::uint64_t> col_no;
        if (hovering) {
            for (std::size_t i = 0; i + 1 < pos.size(); ++i)
                if (origin + pos[i] <= pointer->x && pointer->x < origin + pos[i + 1]) col_no = i;
        }
        if (!col_no && caret_here) col_no = caret->column;

        if (row) {
            const float cx = std::max(row->rect.left, column.left) - 12.0f;
            const float cy = (row->rect.top + row->rect.bottom) * 0.5f;
            out.push_back({TableHandleKind::RowGrip, first, *row_no, col_no.value_or(0),
                           {cx - 6.0f, cy - 10.0f, cx + 6.0f, cy + 10.0f}});
        }
        if (col_no && *col_no + 1 < pos.size()) {
            const float cx = origin + (pos[*col_no] + pos[*col_no + 1]) * 0.5f;
            float cy = box.top;
            for (const TableRowBox& r : g.rows)
                if (r.placed->line == first) cy = r.rect.top;
            if (cx >= vis_left && cx <= vis_right)
                out.push_back({TableHandleKind::ColumnGrip, first, row_no.value_or(0), *col_no,
                               {cx - 10.0f, cy - 6.0f, cx + 10.0f, cy + 6.0f}});
        }
        if (!hovering) continue;
        const std::uint64_t last_line = end - 1 > first + 1 ? end - 1 : first;
        const TableRowBox* last = nullptr;
        for (const TableRowBox& r : g.rows)
            if (r.placed->line == last_line) last = &r;
        if (last && pointer->y > last->rect.bottom - 24.0f) {
            const float b = last->rect.bottom;
            out.push_back({TableHandleKind::AddRowBar, first, row_number(last_line), 0,
                           {vis_left, b + 4.0f, vis_right, b + 16.0f}});
        }
        if (box.right <= column.left + column.width + 1.0f && pointer->x > vis_right - 24.0f &&
            pos.size() >= 2) {
            out.push_back({TableHandleKind::AddColumnBar, first, 0, pos.size() - 2,
                           {vis_right + 4.0f, box.top, vis_right + 16.0f, box.bottom}});
        }
    }
    return out;
}

}  // namespace tavrik::note_layout
