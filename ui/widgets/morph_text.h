#pragma once
// One row of face text cut with "…" that, when cut and lit for a moment, grows into a raised
// card showing the whole text.

#include <string_view>

#include "ui/fonts/font_face.h"
#include "ui/gui/id.h"
#include "ui/theme/theme.h"
#include "ui/text/galley.h"

namespace tavrik {

enum class MorphAlign : std::uint8_t { Left, Right };

// Draws the text vertically centred on anchor.y, starting (left) or ending (right) at anchor.x.
// Returns the laid-out row.
GalleyPtr morph_text(Id part, const Theme& theme, const FontFace& face, std::string_view text,
                     float size, float weight, Color32 color, ImVec2 anchor, float max_width,
                     MorphAlign align, bool lit);

}  // namespace tavrik
