#pragma once
// The nine named colours of notes and properties, and a colour value read as a name or hex.

#include <array>
#include <optional>
#include <string_view>

#include "ui/paint/color32.h"

namespace tavrik {

struct NamedColor {
    std::string_view name;
    Color32 color;
};

extern const std::array<NamedColor, 9> named_colors;

// "red" … "gray" (and "grey"), in any letter case; none for other words.
std::optional<Color32> color_from_name(std::string_view name);
// A note's colour property: a colour name, else hex ("#rrggbb", "0x…", 3/4/6/8 digits).
std::optional<Color32> color_value(std::string_view text);

}  // namespace tavrik
