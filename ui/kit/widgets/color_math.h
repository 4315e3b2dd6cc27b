#pragma once
// Hue, saturation and value of the colour picker, and the hex text of its entry field.

#include <optional>
#include <string>
#include <string_view>

#include "shared/color.h"

namespace tavrik {

// Hue, saturation and value, each 0..1.
struct Hsv {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;

    friend bool operator==(const Hsv&, const Hsv&) = default;
};

// Alpha is ignored.
Hsv hsv_from_color(Color c);
// Always opaque.
Color color_from_hsv(Hsv hsv);

// "#rrggbb", lower case, alpha left out.
std::string hex_rgb(Color c);

}  // namespace tavrik
