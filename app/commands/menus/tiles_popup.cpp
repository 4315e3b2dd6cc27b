#include "app/commands/menus/tiles_popup.h"

#include <algorithm>
#include <cmath>

namespace tavrik {
namespace {

std::uint8_t scaled(std::uint8_t channel, double factor) {
    return static_cast<std::uint8_t>(std::min(255.0, std::round(channel * factor)));
}

}  // namespace

Color unpremultiplied(Color color) {
    if (color.a == 0 || color.a == 255) return color;
    const double factor = 255.0 / color.a;
    return {scaled(color.r, factor), scaled(color.g, factor), scaled(color.b, factor), color.a};
}

std::string text_color_command(Color picked) { return "text-color:" + format_color(unpremultiplied(picked)); }

float tile_label_size(float factor) { return std::clamp(factor * 14.0f, 9.5f, 18.0f); }

Color dimmed_for_light(Color color) {
    return {scaled(color.r, 0.72), scaled(color.g, 0.72), scaled(color.b, 0.72), color.a};
}

}  // namespace tavrik
