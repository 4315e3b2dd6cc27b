#pragma once
// A ::: column block laid out as one line: every line of every column laid out in its column,
// the columns side by side with 48-point gaps, or stacked when one would be under 140 points.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "core/vault/column_groups.h"
#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"
#include "editor/model/derived_lists.h"

namespace tavrik::note_layout {

// Which lines of a column are folded away: the editor's foldable regions and toggled keys, and
// the lines of the selections' heads, which open a region they lie in while `reveal` is set.
// Inside an embed nothing is folded.
struct ColumnFolding {
    const std::vector<FoldEntry>* regions = nullptr;
    const std::unordered_set<std::uint64_t>* toggled = nullptr;
    std::vector<std::uint64_t> head_lines;
    bool reveal = false;
};

// The block's shares: a column with a width keeps it, the others share what is left of 100.
std::vector<float> block_shares(const BlockGroup& block);

LineLayout layout_column_block(const LayoutContext& ctx, const Rope& rope, const std::vector<ParsedLine>& lines,
                               const BlockGroup& block, std::uint64_t first_line,
                               const ColumnFolding& folding = {});

}  // namespace tavrik::note_layout
