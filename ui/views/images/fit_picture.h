#pragma once
// The one scaling rule of every picture, preview and frame: longest side at most 1600 pixels,
// a box filter over straight-alpha channels, then premultiplied for the texture.

#include <cstdint>
#include <vector>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

// A decoded picture in its own pixel form: 8-bit grey (1), grey and alpha (2), RGB (3) or
// RGBA (4) channels, straight alpha, rows top to bottom.
struct StraightPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t channels = 4;
    std::vector<std::uint8_t> bytes;
};

struct FittedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const FittedSize&, const FittedSize&) = default;
};

// The size a picture is shown at: scaled by 1600 / its longest side when that is over 1600,
// rounded half away from zero, never below 1.
FittedSize fitted_size(std::uint32_t width, std::uint32_t height);

// Straight-alpha RGBA of the fitted size (the form colour swatches read).
StraightPixels fit_straight(const StraightPixels& picture);

// Straight RGBA bytes to the texture form: colours multiplied by alpha.
RgbaPixels premultiplied(StraightPixels rgba);

// `fit_straight` then `premultiplied`.
RgbaPixels fit_picture(const StraightPixels& picture);

}  // namespace tavrik
