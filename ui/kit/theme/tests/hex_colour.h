#pragma once
// Theme colours written as the theme files write them, for the expectations of the theme tests.

#include <string_view>

#include "shared/color.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

// The colour of a text that parse_hex_color reads ("#rrggbb", "#rrggbbaa").
inline Color32 hex(std::string_view text) { return Color32::from_color(*parse_hex_color(text)); }

}  // namespace tavrik
