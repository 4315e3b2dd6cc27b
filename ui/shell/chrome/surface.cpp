#include "ui/shell/chrome/surface.h"

#include <algorithm>
#include <array>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/labels.h"

namespace tavrik {

Color32 theme_key(const Theme& theme, std::string_view key, Color32 fallback) {
    return theme_color_by_key(theme, key).value_or(fallback);
}

Color32 surface_fill(Color32 fill, Surface surface) {
    const auto* solid = gui().memory().get<std::array<float, 5>>(backdrop_solid_id());
    if (!solid) return fill;
    const float opacity = (*solid)[static_cast<std::size_t>(surface)];
    if (opacity >= 1.0f) return fill;
    return fill.scaled(std::max(opacity, 0.0f));
}

}  // namespace tavrik
