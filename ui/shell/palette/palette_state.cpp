#include "ui/shell/palette/palette_state.h"

#include <algorithm>

namespace tavrik {

float palette_row_height(const PaletteItem& item) {
    return std::holds_alternative<palette_row::TextHit>(item) ? 44.0f : 28.0f;
}

PaletteChoice build_palette_choice(std::string_view picker_id, const PaletteItem& item) {
    using namespace palette_choice;
    struct Make {
        std::string_view picker_id;
        PaletteChoice operator()(const palette_row::Note& r) const { return OpenNote{r.path}; }
        PaletteChoice operator()(const palette_row::Create& r) const { return CreateNote{r.name}; }
        PaletteChoice operator()(const palette_row::Command& r) const { return RunCommand{r.id}; }
        PaletteChoice operator()(const palette_row::TextHit& r) const {
            if (r.line) return OpenNoteAt{r.path, r.line->line};
            return OpenNote{r.path};
        }
        PaletteChoice operator()(const palette_row::Picker& r) const {
            return Picked{std::string(picker_id), r.key};
        }
    };
    return std::visit(Make{picker_id}, item);
}

std::size_t palette_window_first(std::size_t first, std::size_t selected, std::size_t rows) {
    first = std::min(first, selected);
    if (selected + 1 > palette_window_rows)
        first = std::max(first, selected + 1 - palette_window_rows);
    return std::min(first, rows > palette_window_rows ? rows - palette_window_rows : 0);
}

}  // namespace tavrik
