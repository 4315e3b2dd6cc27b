#include "editor/layout/column_block.h"

#include <algorithm>
#include <memory>

#include "core/document/edit_text.h"
#include "core/markdown/columns.h"
#include "core/markdown/unicode_text.h"
#include "editor/layout/layout_blocks.h"

namespace tavrik::note_layout {

namespace {

bool blank(const Rope& rope, std::uint64_t line) {
    return line >= rope.len_lines() || mdtext::trim_white(line_text(rope, LineIdx(line))).empty();
}

bool folded_away(const ColumnFolding& f, std::uint64_t line) {
    if (!f.regions) return false;
    for (const FoldEntry& r : *f.regions) {
        if (!(r.start <= line && line < r.end)) continue;
        const bool toggled = f.toggled && f.toggled->contains(r.key);
        const bool folded = r.folded_by_default ? !toggled : toggled;
        if (!folded) continue;
        const bool opened = f.reveal && std::any_of(f.head_lines.begin(), f.head_lines.end(), [&](std::uint64_t h) {
                                return r.start <= h && h < r.end;
                            });
        if (!opened) return true;
    }
    return false;
}

}  // namespace

std::vector<float> block_shares(const BlockGroup& block) {
    ColumnBlock shares_of;
    for (const BlockItem& item : block.items)
        shares_of.columns.push_back(ColumnEntry{static_cast<std::size_t>(item.first),
                                                static_cast<std::size_t>(item.end), item.width});
    return column_shares(shares_of);
}

LineLayout layout_column_block(const LayoutContext& ctx, const Rope& rope, const std::vector<ParsedLine>& lines,
                               const BlockGroup& block, std::uint64_t first_line, const ColumnFolding& folding) {
    const std::vector<float> shares = block_shares(block);
    const std::size_t n = shares.size();
    const std::size_t shown = std::min(n, block.items.size());
    const float gap = 48.0f * ctx.zoom;
    const float room = ctx.available_width - gap * static_cast<float>(n > 0 ? n - 1 : 0);
    const bool stacked = std::any_of(shares.begin(), shares.end(), [&](float s) { return room * s < 140.0f * ctx.zoom; });

    auto cols = std::make_shared<ColumnsLayout>();
    cols->width = ctx.available_width;
    cols->top = 8.0f;
    cols->stacked = stacked ? 1 : 0;
    float x = 0.0f, y = 0.0f, tallest = 0.0f;
    for (std::size_t i = 0; i < shown; ++i) {
        const BlockItem& item = block.items[i];
        const float width = stacked ? ctx.available_width : room * shares[i];
        LayoutContext inner = ctx;
        inner.available_width = width;
        std::uint64_t start = item.first, end = item.end;
        while (start < end && blank(rope, start)) ++start;
        while (end > start && blank(rope, end - 1)) --end;

        ColumnLayout col;
        float h = 0.0f;
        for (std::uint64_t l = start; l < end; ++l) {
            if (folded_away(folding, l)) continue;
            LineLayout laid = layout_blocks(inner, rope, lines, l, true, {});
            if (col.lines.empty()) laid.top_space = 0.0f;
            const float full = line_layout_height(laid).full;
            col.lines.push_back(PlacedLine{std::move(laid), l, h});
            h += full;
        }
        if (stacked) {
            col.left = 0.0f;
            col.top = y;
            y += h + gap;
        } else {
            col.left = x;
            col.top = 0.0f;
            x += width + gap;
            tallest = std::max(tallest, h);
        }
        col.right = col.left + width;
        col.bottom = col.top + h;
        cols->columns.push_back(std::move(col));
    }
    cols->height = stacked ? std::max(y - gap, 0.0f) : tallest;

    LineLayout out = empty_line_layout(ctx);
    out.top_space = first_line == 0 ? ctx.first_line_top_space : 0.0f;
    out.columns = std::move(cols);
    return out;
}

}  // namespace tavrik::note_layout
