#pragma once
// What the bars and panels of the window share: a theme colour by key with a stand-in, the
// see-through opacity of a surface applied to a fill, and built-in icons by name.

#include <cstddef>
#include <string_view>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// The five surfaces of the backdrop record, in its order.
enum class Surface : std::size_t { Sidebar = 0, Editor = 1, Bars = 2, Panel = 3, Cards = 4 };

Color32 theme_key(const Theme& theme, std::string_view key, Color32 fallback);
// The fill multiplied by the surface's opacity while the backdrop is see-through and below 1.
Color32 surface_fill(Color32 fill, Surface surface);

}  // namespace tavrik
