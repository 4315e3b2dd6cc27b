#pragma once
// A laid-out formula drawn into pixels on the CPU, for a texture: glyph outlines rendered with
// FreeType and rules filled with their partial coverage at the edges, in one colour.

#include "ui/views/math/math_layout.h"
#include "ui/kit/paint/icon_texture.h"

namespace tavrik::math {

// Red, green, blue and alpha in 0..1, not premultiplied.
struct FormulaColor {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

// The largest picture drawn, in pixels; a bigger formula is drawn at a smaller scale.
inline constexpr std::uint64_t kMaxRasterPixels = 4096ull * 4096ull;

// The box at `pixels_per_em`, with `margin` pixels of clear space around it; the baseline is
// `margin + height × pixels_per_em` pixels from the top. Premultiplied RGBA.
RgbaPixels raster_formula(const MathFont& font, const MathBox& box, FormulaColor color, double pixels_per_em,
                          double margin);

}  // namespace tavrik::math
