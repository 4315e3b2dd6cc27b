#pragma once
// Icons by number: 0 to 108 the built-in set, 109 a registered custom icon (with its index).
// The icon set itself belongs to the appearance layer, which installs its painter; until then
// a few shapes the kit uses are drawn here.

#include <cstdint>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/paint/color32.h"

namespace tavrik {

// How built-in icons are stroked.
struct IconLook {
    float stroke_width = 1.6f;
};

struct Icon {
    std::int32_t number = -1;  // -1: no icon
    std::uint32_t custom = 0;
    bool present() const { return number >= 0; }
    friend bool operator==(const Icon&, const Icon&) = default;
};

inline constexpr std::int32_t icon_plus = 0;
inline constexpr std::int32_t icon_minus = 1;
inline constexpr std::int32_t icon_chevron_right = 10;
inline constexpr std::int32_t icon_chevron_down = 11;
inline constexpr std::int32_t icon_alert = 52;
inline constexpr std::int32_t icon_bell = 53;
inline constexpr std::int32_t icon_custom = 109;

// Paints into `square` (already sized and centred by paint_icon).
using IconPainter = std::function<void(const IconLook& look, ImDrawList* dl, std::int32_t number,
                                       std::uint32_t custom, const ImRect& square, Color32 tint)>;
void set_icon_painter(IconPainter painter);

// One icon centred in `box`: a built-in icon in a square of side min(box, builtin_max), a
// custom one in a square of side min(box, custom_max).
void paint_icon(const IconLook& look, ImDrawList* dl, std::int32_t number, std::uint32_t custom,
                const ImRect& box, Color32 tint, float builtin_max, float custom_max);

}  // namespace tavrik
