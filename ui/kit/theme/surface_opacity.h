#pragma once
// The seven window surfaces and an opacity for each, held by the settings and by every theme.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrik {

inline constexpr std::size_t kSurfaceCount = 7;
inline constexpr std::array<std::string_view, kSurfaceCount> kSurfaceNames = {"page", "sidebar", "bars", "panel",
                                                                               "cards", "fields", "code"};
// The surface's place in kSurfaceNames; none for another name.
std::optional<std::size_t> surface_index(std::string_view name);

struct SurfaceOpacity {
    std::array<std::optional<float>, kSurfaceCount> values;  // each within 0.3 to 1 when set
    friend bool operator==(const SurfaceOpacity&, const SurfaceOpacity&) = default;
};

std::optional<float> surface_translucency(const SurfaceOpacity& surfaces, std::string_view name);
// A finite value is clamped to 0.3 to 1; none or a non-finite value unsets; an unknown name
// changes nothing.
void set_surface_translucency(SurfaceOpacity& surfaces, std::string_view name, std::optional<float> value);

}  // namespace tavrik
