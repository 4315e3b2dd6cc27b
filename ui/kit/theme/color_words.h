#pragma once
// Colour words ("red" … "gray", and "grey") and colour fields that take a word or hex.

#include <array>
#include <optional>
#include <string_view>

#include "ui/kit/paint/color32.h"

namespace tavrik {

struct NamedColor {
    std::string_view name;
    Color32 color;
};

// The nine words in picker order; "grey" reads as "gray".
extern const std::array<NamedColor, 9> named_colors;

// Trimmed, in any ASCII letter case; none for other words.
std::optional<Color32> color_from_name(std::string_view name);
// A colour word, else hex ("#rrggbb", "0x…", 3/4/6/8 digits), premultiplied.
std::optional<Color32> color_from_name_or_hex(std::string_view text);

}  // namespace tavrik
