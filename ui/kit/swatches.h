#pragma once
// The dominant colours of a picture and the one that suits as its accent: k-means in Oklab over
// at most about 4096 opaque pixels, with a deterministic start. Pure; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrik {

struct SwatchColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const SwatchColor&, const SwatchColor&) = default;
};

struct ColourSwatch {
    SwatchColor colour;
    float share = 0.0f;  // the cluster's part of the samples
};

struct Swatches {
    std::vector<ColourSwatch> colours;  // largest share first, at most 5
    std::optional<SwatchColor> accent;
};

// Pixels as red, green, blue, alpha bytes (straight alpha); a trailing partial pixel is ignored.
Swatches extract_swatches(std::span<const std::uint8_t> rgba);

// Oklab L, a, b of an 8-bit sRGB colour (for tests and callers that compare colours).
struct Oklab {
    float l = 0, a = 0, b = 0;
};

// One group of a picture's pixels: its mean Oklab colour and the sums of its pixels' linear
// red, green and blue.
struct PictureCluster {
    Oklab centre;
    double sr = 0, sg = 0, sb = 0;
    std::uint64_t count = 0;
};
// Each cluster's mean colour in sRGB bytes, with its part of `total` pixels.
std::vector<ColourSwatch> swatch_colors(std::span<const PictureCluster> clusters, std::uint64_t total);
// The cluster of at least 2 % of the pixels and chroma 0.04 with the highest
// clamp(L, 0.25, 0.75) × chroma × √share (a later one winning a tie), as a colour; `start` when
// none qualifies.
std::optional<SwatchColor> accent_swatch(std::span<const PictureCluster> clusters, std::uint64_t total,
                                         std::optional<SwatchColor> start);
// Oklab of linear-light red, green and blue.
Oklab oklab_linear(float r, float g, float b);
// An 8-bit sRGB channel in linear light.
float srgb_byte_to_linear(std::uint8_t v);

}  // namespace tavrik
