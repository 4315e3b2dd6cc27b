#pragma once
// Table lines laid out as rows of one grid whose columns line up across the table, against a
// measure kept per table and brought up to date line by line after edits; and the fence lines
// of code blocks as a small language label.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/layout/laid_line.h"
#include "editor/layout/table_measure.h"

namespace tavrik::note_layout {

struct TableLayoutCache {
    float zoom = 1.0f;
    std::map<std::uint64_t, std::shared_ptr<TableMeasure>> measured;  // by first line
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> dirty;
    bool busy = false;  // held by a lookup or an update
};

// The measure of the table holding `line`; the cache is used and updated when given.
std::shared_ptr<const TableMeasure> table_measure_for(const LayoutContext& ctx,
                                                      TableLayoutCache* cache, const Rope& rope,
                                                      const std::vector<ParsedLine>& lines,
                                                      std::uint64_t first, std::uint64_t end);

LineLayout layout_table_row(const LayoutContext& ctx, TableLayoutCache* cache, const Rope& rope,
                            const std::vector<ParsedLine>& lines, std::uint64_t line,
                            std::string_view text, float top_space);

LineLayout layout_fence_line(const LayoutContext& ctx, std::string_view text,
                             const ParsedLine& parsed, float top_space);

}  // namespace tavrik::note_layout
