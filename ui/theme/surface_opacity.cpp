#include "ui/theme/surface_opacity.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

std::optional<Surface> surface_by_name(std::string_view name) {
    for (std::size_t i = 0; i < kSurfaceCount; ++i) {
        if (kSurfaceNames[i] == name) return static_cast<Surface>(i);
    }
    return std::nullopt;
}

std::optional<float> surface_translucency(const SurfaceOpacity& surfaces, std::string_view name) {
    std::optional<Surface> surface = surface_by_name(name);
    if (!surface) return std::nullopt;
    return surfaces.values[static_cast<std::size_t>(*surface)];
}

void set_surface_translucency(SurfaceOpacity& surfaces, std::string_view name, std::optional<float> value) {
    std::optional<Surface> surface = surface_by_name(name);
    if (!surface) return;
    std::optional<float>& slot = surfaces.values[static_cast<std::size_t>(*surface)];
    if (value && std::isfinite(*value)) {
        slot = std::clamp(*value, 0.3f, 1.0f);
    } else {
        slot.reset();
    }
}

}  // namespace tavrik
