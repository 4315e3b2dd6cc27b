#pragma once
// Colour words moved to ui/kit/theme/color_words.h; this name stays for code written against it.

#include "ui/kit/theme/color_words.h"

namespace tavrik {

// A note's colour property: a colour word, else hex.
inline std::optional<Color32> color_value(std::string_view text) { return color_from_name_or_hex(text); }

}  // namespace tavrik
