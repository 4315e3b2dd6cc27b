#pragma once
// The controls the editor draws around a laid-out table: a thin scrollbar under a table wider
// than the text column, grips beside the row and above the column under the pointer or the
// caret, and the bars that add a row or a column. Computed each frame from the placed lines.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "editor/layout/laid_line.h"
#include "editor/table/table_model.h"

namespace tavrik::note_layout {

struct HandleRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    friend bool operator==(const HandleRect&, const HandleRect&) = default;
};

struct TableScrollbar {
    HandleRect track;
    HandleRect thumb;
    std::uint64_t table_line = 0;
    float overflow = 0.0f;
};

enum class TableHandleKind : std::uint64_t { RowGrip = 0, ColumnGrip = 1, AddRowBar = 2, AddColumnBar = 3 };

struct TableHandle {
    TableHandleKind kind = TableHandleKind::RowGrip;
    std::uint64_t table_line = 0;
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    HandleRect rect;
};

// A table's horizontal scroll offsets by its first line, as the note editor keeps them.
using TableScrolls = std::map<LineIdx, float>;

struct TextColumn {
    float left = 0.0f;
    float width = 0.0f;
};

std::vector<TableScrollbar> table_scrollbars(const TableContext& tables, const TableScrolls& scroll,
                                             const std::vector<PlacedLine>& lines, TextColumn column);

void drag_table_scrollbar(const TableContext& tables, TableScrolls& scroll,
                          const std::vector<PlacedLine>& lines, std::uint64_t table_line,
                          float grab, float pointer_x, TextColumn column);

struct PointerPos {
    float x = 0.0f, y = 0.0f;
};

// `focused`: the editor holds the keyboard focus.
std::vector<TableHandle> table_handles(const TableContext& tables, bool focused,
                                       const std::vector<PlacedLine>& lines,
                                       std::optional<PointerPos> pointer, TextColumn column);

}  // namespace tavrik::note_layout
