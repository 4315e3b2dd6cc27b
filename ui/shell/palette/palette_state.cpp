#include "ui/shell/palette/palette_state.h"

#include <algorithm>

#include "shared/let_go.h"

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

void let_go_of_blocks(std::vector<std::unique_ptr<PreparedNotesBlock>>& blocks) {
    // A few blocks free quicker than a thread starts.
    constexpr std::size_t kFreedHere = 8;
    std::size_t made = 0;
    for (const auto& block : blocks) made += block ? 1 : 0;
    if (made > kFreedHere) let_go_off_thread(std::move(blocks));
    blocks.clear();
    blocks.shrink_to_fit();
}

PreparedNotesCache::~PreparedNotesCache() { let_go_of_blocks(blocks); }

std::size_t palette_window_first(std::size_t first, std::size_t selected, std::size_t rows) {
    first = std::min(first, selected);
    if (selected + 1 > palette_window_rows)
        first = std::max(first, selected + 1 - palette_window_rows);
    return std::min(first, rows > palette_window_rows ? rows - palette_window_rows : 0);
}

}  // namespace tavrik
