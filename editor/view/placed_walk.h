#pragma once
// The one walk over a frame's laid-out lines that hit tests, the painter and the pointer share:
// the top-level lines in order and, after each line holding a column block, the lines of its
// first column, then of its second, and so on (one level only). Each visited line comes with
// its origin L: where its text column starts and where its content (below its top space)
// starts.

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/layout/laid_line.h"

namespace tavrik {

struct VisitedLine {
    const note_layout::PlacedLine* placed = nullptr;
    float x = 0.0f;  // L.x
    float y = 0.0f;  // L.y
    // The column holding the line, when it stands in a column block.
    const note_layout::ColumnLayout* column = nullptr;
    const note_layout::LineLayout& layout() const { return placed->layout; }
};

// Calls `visit` for each line in walk order until it answers true.
template <class Visit>
void walk_placed_lines(const std::vector<note_layout::PlacedLine>& lines, float origin_x,
                       Visit&& visit) {
    for (const note_layout::PlacedLine& p : lines) {
        const VisitedLine top{&p, origin_x + p.layout.indent, p.y + p.layout.top_space, nullptr};
        if (visit(top)) return;
        if (!p.layout.columns) continue;
        const note_layout::ColumnsLayout& cols = *p.layout.columns;
        for (const note_layout::ColumnLayout& k : cols.columns) {
            for (const note_layout::PlacedLine& q : k.lines) {
                const VisitedLine inner{&q, top.x + k.left + q.layout.indent,
                                        top.y + cols.top + k.top + q.y + q.layout.top_space, &k};
                if (visit(inner)) return;
            }
        }
    }
}

// The first answer of `test` (returning an optional) in walk order.
template <class Test>
auto find_block(const std::vector<note_layout::PlacedLine>& lines, float origin_x, Test&& test)
    -> std::invoke_result_t<Test&, const VisitedLine&> {
    std::invoke_result_t<Test&, const VisitedLine&> found;
    walk_placed_lines(lines, origin_x, [&](const VisitedLine& v) {
        found = test(v);
        return found.has_value();
    });
    return found;
}

}  // namespace tavrik
