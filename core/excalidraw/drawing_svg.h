#pragma once
// A drawing as one line of SVG: the hand-drawn shapes of its visible elements in order, as
// plain path, polygon, text and rect elements, for previews.

#include <string>
#include <string_view>

#include "core/excalidraw/drawing.h"

namespace tavrik {

std::string drawing_to_svg(const Drawing& drawing, bool dark, float margin);
// A colour for an attribute: its dark form on a dark canvas ("transparent" stays), escaped.
std::string svg_color(bool dark, std::string_view color);
// & < > and " escaped; characters XML 1.0 forbids (controls other than tab, line feed and
// carriage return) dropped.
std::string escape_xml_text(std::string_view text);

}  // namespace tavrik
