// The table grid popup's drawing; the sizes it shows are worked out in table_size_picker.cpp.
#include "app/commands/menus/table_size_picker.h"

#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

std::optional<std::string> table_size_picker(const KitContext& kit, float content_width) {
    Response grid = allocate(content_width, kGridSide, region_id("table-size-grid"), Sense::clicks());
    report_widget(grid, {.role = AccessRole::Button, .label = "Table size"});
    std::optional<GridSize> size;
    if (grid.hovered) {
        if (std::optional<ImVec2> at = pointer_position())
            size = grid_size_at(at->x - grid.rect.Min.x, at->y - grid.rect.Min.y, grid.rect.GetWidth());
    }
    ImDrawList* dl = region_painter();
    for (int i = 0; i < kGridSquares; ++i) {
        for (int j = 0; j < kGridSquares; ++j) {
            const ImVec2 min(grid.rect.Min.x + kGridPitch * j, grid.rect.Min.y + kGridPitch * i);
            const ImRect square(min, ImVec2(min.x + kGridSquare, min.y + kGridSquare));
            if (size && i < size->rows && j < size->columns) fill(dl, square, 3.0f, kit.theme.accent);
            else outline(dl, square, 3.0f, 1.0f, kit.theme.border);
        }
    }
    Response caption_row = allocate_hover(content_width, 18.0f);
    GalleyPtr caption = face_text(kit, grid_caption(size), 11.5f, 500.0f, kit.theme.text_muted, content_width);
    const ImVec2 c = caption_row.rect.GetCenter();
    draw_text(dl, caption, {c.x - width_of(caption) / 2, c.y - height_of(caption) / 2}, kit.theme.text_muted);
    if (grid.clicked && size) return table_new_command(*size);
    return std::nullopt;
}

}  // namespace tavrik
