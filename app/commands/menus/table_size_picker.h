#pragma once
// The formatting bar's table grid: 8 × 8 squares lit from the top-left corner to the one under
// the pointer, a caption naming the size, and a click that asks for a new table that size.

#include <optional>
#include <string>

#include "ui/kit/basics/kit_context.h"

namespace tavrik {

inline constexpr int kGridSquares = 8;
inline constexpr float kGridSquare = 16.0f;
inline constexpr float kGridPitch = 19.0f;
inline constexpr float kGridSide = 149.0f;  // 7 pitches and a square

struct GridSize {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const GridSize&, const GridSize&) = default;
};

// The size for a pointer position relative to the grid's top-left corner; a position in a gap
// belongs to the square left of it and above it. None outside the grid.
std::optional<GridSize> grid_size_at(float dx, float dy, float width);
// "3 x 4", or "Sweep across" without a size.
std::string grid_caption(std::optional<GridSize> size);
// "table.new:3x4": rows first.
std::string table_new_command(GridSize size);

// The popup's content for one frame: the answer when a size was clicked.
std::optional<std::string> table_size_picker(const KitContext& kit, float content_width);

}  // namespace tavrik
