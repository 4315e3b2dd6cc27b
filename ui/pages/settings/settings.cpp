#include "ui/pages/settings/settings.h"

#include <algorithm>
#include <cmath>

namespace tavrik {
namespace {

constexpr std::string_view kAnimateWords[] = {"always", "hover", "never"};
constexpr std::string_view kFormattingBarWords[] = {"never", "always", "while-idle"};
constexpr std::string_view kWheelWords[] = {"pans", "zooms"};
constexpr std::string_view kMotionWords[] = {"off", "brief", "always"};
constexpr std::string_view kModeWords[] = {"system", "light", "dark"};
constexpr std::string_view kRendererWords[] = {"auto", "vulkan", "opengl"};
constexpr std::string_view kLogDetailWords[] = {"errors", "warnings", "info", "debug"};

}  // namespace

std::span<const std::string_view> enum_words(AnimatePictures) { return kAnimateWords; }
std::span<const std::string_view> enum_words(FormattingBar) { return kFormattingBarWords; }
std::span<const std::string_view> enum_words(WheelMode) { return kWheelWords; }
std::span<const std::string_view> enum_words(MotionLevel) { return kMotionWords; }
std::span<const std::string_view> enum_words(ThemeMode) { return kModeWords; }
std::span<const std::string_view> enum_words(RendererChoice) { return kRendererWords; }
std::span<const std::string_view> enum_words(LogDetail) { return kLogDetailWords; }

std::optional<OpacitySurface> surface_by_name(std::string_view name) {
    std::optional<std::size_t> i = surface_index(name);
    if (!i) return std::nullopt;
    return static_cast<OpacitySurface>(*i);
}

Settings default_settings() {
    Settings s;
    s.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
    return s;
}

float surface_opacity(const Settings& settings, std::string_view name, const SurfaceOpacity& theme_surfaces) {
    std::optional<OpacitySurface> surface = surface_by_name(name);
    if (!surface) return 0.85f;
    const std::size_t i = static_cast<std::size_t>(*surface);
    if (settings.surfaces.values[i]) return *settings.surfaces.values[i];
    if (theme_surfaces.values[i]) return *theme_surfaces.values[i];
    return kBuiltinSurfaceOpacity[i];
}

void set_theme_for_side(Settings& settings, std::string_view theme, bool dark) {
    (dark ? settings.dark_theme : settings.light_theme) = std::string(theme);
    if (settings.mode != ThemeMode::System) settings.mode = dark ? ThemeMode::Dark : ThemeMode::Light;
}

IconPackChoices icon_pack_choices(const Settings& settings, const std::vector<IconPackOption>& packs) {
    IconPackChoices out;
    for (std::size_t i = 0; i < packs.size(); ++i) {
        out.labels.push_back(packs[i].label);
        if (!out.chosen && packs[i].name == settings.icon_pack) out.chosen = i;
    }
    return out;
}

}  // namespace tavrik
