#include "app/commands/menus/table_size_picker.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>


namespace tavrik {

std::optional<GridSize> grid_size_at(float dx, float dy, float width) {
    if (!(dx >= 0.0f && dy >= 0.0f && dx < width && dy < kGridSide)) return std::nullopt;
    const auto square = [](float d) { return std::clamp(static_cast<int>(std::floor(d / kGridPitch)), 0, 7) + 1; };
    return GridSize{square(dy), square(dx)};
}

std::string grid_caption(std::optional<GridSize> size) {
    if (!size) return "Sweep across";
    return fmt::format("{} x {}", size->rows, size->columns);
}

std::string table_new_command(GridSize size) { return fmt::format("table.new:{}x{}", size.rows, size.columns); }

}  // namespace tavrik
