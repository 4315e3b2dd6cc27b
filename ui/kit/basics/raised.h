#pragma once
// Raised surfaces: elevation shadows, painted cards, card frames, the fading shade, icon tiles
// and the bare icon button.

#include <cstdint>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/frame.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

// Level 0, 1 or 2; any other value acts as 2.
Shadow card_shadow(const Theme& theme, std::uint8_t level);
void paint_card(const Theme& theme, ImDrawList* painter, const ImRect& rect, float radius, Color32 fill,
                std::uint8_t level);
Frame card_frame(const Theme& theme, std::uint8_t level, Color32 fill, float radius, float margin);
Frame card_frame_corners(const Theme& theme, std::uint8_t level, Color32 fill, CornerRadii radii, float margin);
// A shade strongest (0.22) at the rect's top, gone at its bottom, following top corners of `radius`.
void paint_soft_shadow(ImDrawList* painter, const ImRect& rect, Color32 color, float radius);
// The tile's corner radius for a square of this width.
float icon_tile_radius(float width);
void icon_tile(const KitContext& kit, ImDrawList* painter, const ImRect& rect, Icon icon,
               std::optional<Color32> tint);
Response icon_button(const Theme& theme, const ImRect& rect, Id id, Icon icon);

// Sizes icons are painted at by the kit.
inline constexpr float kit_icon_size = 18.0f;
inline constexpr float kit_custom_icon_size = 20.0f;

}  // namespace tavrik
