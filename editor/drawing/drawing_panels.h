#pragma once
// What floats over the drawing canvas: the tool bar with the ten tools and the extra buttons,
// the style panel of the current style or the selection, and the stamps panel.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/drawing/drawing_ui.h"

namespace tavrik {

struct DrawingPanelsOutput {
    bool changed = false;
    std::optional<std::pair<std::size_t, bool>> extra_button;
};

DrawingPanelsOutput drawing_panels(DrawingView& view, const ImRect& canvas, const KitContext& kit,
                                   const DrawingToolbarExtras& extras);

// Five swatches at the panel's left; the clicked swatch's colour.
std::optional<std::string> swatch_row(const DrawingView& view, float panel_left, const KitContext& kit,
                                      std::string_view id_text, const std::array<std::string_view, 5>& colors,
                                      std::string_view current, float top);

// The rows of the stamps panel; the stamp clicked this frame.
std::optional<std::size_t> stamps_list(const std::vector<Stamp>& stamps, const KitContext& kit);

// The style the panel shows: the first selected element's, else the view's.
DrawingStyle shown_style(const DrawingView& view, bool& text_mode, bool& shown);

}  // namespace tavrik
