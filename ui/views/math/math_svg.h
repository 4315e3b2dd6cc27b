#pragma once
// A laid-out formula written as an SVG document: each glyph as the FreeType outline path of the
// math font (so the drawing needs no font of its own) and each rule as a rectangle, in one
// colour.

#include <string>

#include "ui/views/math/math_layout.h"

namespace tavrik::math {

// Red, green, blue and alpha in 0..1, not premultiplied.
struct FormulaColor {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

// The box at `units_per_em` user units per em with `margin` units of clear space around it;
// the baseline is `margin + height × units_per_em` from the top. The document's width and
// height are the box's, rounded up, in those units.
std::string formula_svg(const MathFont& font, const MathBox& box, FormulaColor color, double units_per_em,
                        double margin);

}  // namespace tavrik::math
