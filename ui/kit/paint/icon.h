#pragma once
// Icons: one of the 109 built-in icons (numbers 0 to 108, in the order of `IconKind`) or a
// custom icon registered while the program runs (`IconKind::Named` with its registry index).
// `paint_icon` draws any icon through the painter the appearance layer installs with
// `set_icon_painter`; until then a few interim shapes stand in.

#include <cstddef>
#include <cstdint>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon_pack.h"

namespace tavrik {

// Stroke width of the interim shapes drawn before the appearance layer's painter is installed.
inline constexpr float interim_icon_stroke = 1.6f;

// How pictures and drawings meet the colour handed to `paint_icon`. Every theme carries its
// icon pack; the kit's callers name it by its old name.
using IconLook = IconPack;

// The painter `paint_icon` hands every icon to: the pack, the draw list, the icon, the whole
// rectangle, the colour, and the picture and drawing sizes.
using IconPainter = std::function<void(const IconPack& pack, ImDrawList* dl, Icon icon,
                                       const ImRect& rect, Color32 tint, float picture_size,
                                       float drawing_size)>;
// Installs the painter; an empty one brings back the interim shapes.
void set_icon_painter(IconPainter painter);

// One icon in `rect`: an absent icon draws nothing. Callers pass 18 as the picture size and 20
// as the drawing size; an unbounded size lets a picture fill the rectangle's shorter side.
void paint_icon(const IconPack& pack, ImDrawList* dl, Icon icon, const ImRect& rect, Color32 tint,
                float picture_size, float drawing_size);
void paint_icon(const IconPack& pack, ImDrawList* dl, std::int32_t number, std::uint32_t custom,
                const ImRect& rect, Color32 tint, float picture_size, float drawing_size);

// The square a picture fills: centred on `rect`, side the smallest of its width, its height and
// the picture size.
ImRect icon_picture_square(const ImRect& rect, float picture_size);

}  // namespace tavrik
