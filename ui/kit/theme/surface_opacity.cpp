#include "ui/kit/theme/surface_opacity.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

std::optional<std::size_t> surface_index(std::string_view name) {
    for (std::size_t i = 0; i < kSurfaceCount; ++i) {
        if (kSurfaceNames[i] == name) return i;
    }
    return std::nullopt;
}

std::optional<float> surface_translucency(const SurfaceOpacity& surfaces, std::string_view name) {
    std::optional<std::size_t> surface = surface_index(name);
    if (!surface) return std::nullopt;
    return surfaces.values[*surface];
}

void set_surface_translucency(SurfaceOpacity& surfaces, std::string_view name, std::optional<float> value) {
    std::optional<std::size_t> surface = surface_index(name);
    if (!surface) return;
    std::optional<float>& slot = surfaces.values[*surface];
    if (value && std::isfinite(*value)) {
        slot = std::clamp(*value, 0.3f, 1.0f);
    } else {
        slot.reset();
    }
}

}  // namespace tavrik
