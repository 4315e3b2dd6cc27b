#pragma once
// A pipe table measured once for all its rows: column alignments, every cell's width on one
// line with its styles, each column as wide as its widest cell, and where each column starts.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/markdown/table.h"
#include "core/text/rope.h"
#include "editor/layout/layout_context.h"

namespace tavrik::note_layout {

struct TableMeasure {
    std::vector<std::uint8_t> alignments;  // 0 left, 1 centre, 2 right
    std::vector<float> column_widths;
    std::vector<std::vector<float>> line_cell_widths;  // empty for the delimiter line
    std::shared_ptr<const std::vector<float>> column_x;
};

inline constexpr float table_column_gap = 24.0f;

// The row height tables are laid out with.
float table_row_height(float zoom);

std::vector<std::pair<std::uint64_t, std::string>> table_line_texts(const Rope& rope,
                                                                    std::uint64_t first,
                                                                    std::uint64_t end);
std::vector<std::uint8_t> delimiter_alignments(std::string_view line,
                                               const std::vector<CellSpan>& cells);
std::vector<float> row_cell_widths(const LayoutContext& ctx, std::string_view line,
                                   const ParsedLine& parsed, bool header, float row_height);
std::shared_ptr<const std::vector<float>> column_positions(const std::vector<float>& widths);

// Raises the column widths to a line's cell widths, lengthening the list as needed.
void widen_columns(std::vector<float>& columns, const std::vector<float>& cells);

TableMeasure measure_table(const LayoutContext& ctx, const Rope& rope,
                           const std::vector<ParsedLine>& lines, std::uint64_t first,
                           std::uint64_t end, float row_height);

}  // namespace tavrik::note_layout
