#pragma once
// A round swatch for a colour of the user's own choosing; clicked, it opens a popup with a
// saturation/value square, a hue bar and a hex field. The colour reaches the caller when the
// popup is confirmed (the swatch again, or a press outside); Escape discards.

#include <array>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "shared/color.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/widgets/color_math.h"

namespace tavrik {

std::optional<Color> color_picker(const KitContext& kit, Id id, std::optional<Color> current,
                                  ImVec2 centre);
void color_popup_body(const KitContext& kit, Id id, Hsv& state);
// Paints the surrounding colour over the corners of a square-cornered shape.
void round_corners(ImDrawList* painter, const ImRect& rect, Color32 color, float radius);
// Six of the theme's thirteen callout colours, by index in the theme's order.
std::array<Color32, 6> callout_colors(const Theme& theme, const std::array<int, 6>& indices);

// The popup's left edge for a swatch centred at x on a screen this wide.
float color_popup_left(float centre_x, float screen_width);

}  // namespace tavrik
