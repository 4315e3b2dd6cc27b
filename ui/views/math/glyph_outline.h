#pragma once
// A glyph's outline as SVG path data, for drawings that carry their own letter shapes.

#include <cstdint>
#include <string>

struct FT_FaceRec_;

namespace tavrik::math {

// The glyph's outline in font units, y up, each contour closed; empty for a glyph without one
// or one FreeType can't load.
std::string glyph_outline_path(FT_FaceRec_* face, std::uint32_t glyph);

}  // namespace tavrik::math
