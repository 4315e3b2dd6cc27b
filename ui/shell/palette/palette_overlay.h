#pragma once
// The command palette's floating panel: opening animation, placement, backdrop, keys, the
// query row and the ten-row window; the body under the query (modes, rows, empty states) is
// palette_body.h.

#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/shapes.h"
#include "ui/shell/palette/palette_results.h"
#include "ui/shell/palette/palette_state.h"

namespace tavrik {

// What the title bar leaves under "titlebar-search-at" each frame: its search field's
// rectangle and whether it showed the field in that pass.
struct TitlebarSearchAt {
    ImRect rect;
    std::uint64_t pass = 0;
};
Id titlebar_search_at_id();

// Where the panel goes and how it looks this frame.
struct PalettePlacement {
    ImVec2 top_left;
    float width = 620.0f;
    float query_height = 40.0f;
    CornerRadii radii = CornerRadii::same(12.0f);
    float backdrop = 0.83f;  // multiplied by the opening value
};
PalettePlacement palette_placement(ImVec2 screen, float opening, const TitlebarSearchAt* titlebar);

PaletteResult palette_overlay(PaletteState& state, const PaletteSources& sources,
                               const KitContext& kit);

// The query row: fill, icon and the "palette-query" field; puts the caret at the end of the
// query while the caret-placed flag is clear.
void palette_query(const KitContext& kit, PaletteState& state, Icon icon, Color32 tint,
                   std::string_view placeholder, float row_height);

}  // namespace tavrik
