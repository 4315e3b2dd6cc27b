#pragma once
// Colours as hex text: theme files, manifests, boards and the colour widgets read and write these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// Straight (not premultiplied) 8-bit channels; alpha 255 is opaque.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend bool operator==(const Color&, const Color&) = default;
};

// Reads 3, 4, 6 or 8 bare hex digits in either case; the caller strips "#" or "0x" first.
std::optional<Color> parse_color(std::string_view text);

// Trims white space, drops one leading "#", or "0x" / "0X" when more follows, then reads 3, 4,
// 6 or 8 hex digits ("#0x…" fails). Straight alpha: `Color32::from_color` premultiplies.
std::optional<Color> parse_hex_color(std::string_view text);

// "#rrggbb", or "#rrggbbaa" when alpha is not 255; lower case.
std::string format_color(Color color);

}  // namespace tavrik
