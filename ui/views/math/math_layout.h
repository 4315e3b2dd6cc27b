#pragma once
// Laying a parsed formula out in display or text style with the math font: a box (width,
// height above the baseline, depth below it) and a display list of glyphs and rules to draw.
// Lengths are in ems of the formula's font size; y grows downwards from the baseline, as on
// the screen.

#include <vector>

#include "shared/result.h"
#include "ui/views/math/math_font.h"
#include "ui/views/math/math_parse.h"

namespace tavrik::math {

struct PlacedGlyph {
    GlyphId glyph = 0;
    double x = 0.0, y = 0.0;  // the glyph's origin on its baseline
    double scale = 1.0;       // of the font size: script styles are smaller
};

struct PlacedRule {
    double x = 0.0, y = 0.0;  // top-left corner
    double width = 0.0, height = 0.0;
};

struct DisplayList {
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedRule> rules;
};

struct MathBox {
    double width = 0.0, height = 0.0, depth = 0.0;
    DisplayList list;
};

enum class MathStyle : std::uint8_t { Display, Text };

MathBox layout_math_list(const MathFont& font, const MathList& list, MathStyle style);

}  // namespace tavrik::math
