#pragma once
// A drawing file's text as the SVG its picture preview shows.

#include <string_view>

#include "ui/views/images/file_previews.h"

namespace tavrik {

// The drawing's elements that are not deleted, with a 16-unit margin, in the dark or light
// look; Unreadable when the text is no drawing, Empty when nothing is left to draw. Uses only
// its arguments, so any picture worker may call it.
DrawingSvg drawing_preview_svg(std::string_view text, bool dark);

}  // namespace tavrik
