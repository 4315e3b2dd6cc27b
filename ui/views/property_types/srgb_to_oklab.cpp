#include "ui/views/property_types/srgb_to_oklab.h"

#include "ui/kit/swatches.h"

namespace tavrik {

std::array<float, 6> srgb_to_oklab(Color32 color) {
    const float r = srgb_byte_to_linear(color.r);
    const float g = srgb_byte_to_linear(color.g);
    const float b = srgb_byte_to_linear(color.b);
    const Oklab lab = oklab_linear(r, g, b);
    return {lab.l, lab.a, lab.b, r, g, b};
}

}  // namespace tavrik
