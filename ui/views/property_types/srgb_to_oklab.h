#pragma once
// An sRGB colour in Oklab, for the colour swatch picker.

#include <array>

#include "ui/kit/paint/color32.h"

namespace tavrik {

// Oklab L, a and b, then linear red, green and blue; alpha is ignored.
std::array<float, 6> srgb_to_oklab(Color32 color);

}  // namespace tavrik
