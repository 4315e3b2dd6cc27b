#include "shared/color.h"

#include <array>

#include "shared/hex.h"

namespace tavrik {

std::optional<Color> parse_color(std::string_view text) {
    std::array<int, 8> d{};
    if (text.size() > d.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        d[i] = hex_digit_value(text[i]);
        if (d[i] < 0) return std::nullopt;
    }
    auto one = [&](std::size_t i) { return static_cast<std::uint8_t>(d[i] * 17); };
    auto two = [&](std::size_t i) { return static_cast<std::uint8_t>(d[i] * 16 + d[i + 1]); };
    switch (text.size()) {
        case 3: return Color{one(0), one(1), one(2), 255};
        case 4: return Color{one(0), one(1), one(2), one(3)};
        case 6: return Color{two(0), two(2), two(4), 255};
        case 8: return Color{two(0), two(2), two(4), two(6)};
        default: return std::nullopt;
    }
}

std::optional<Color> parse_hex_color(std::string_view text) {
    auto is_space = [](char ch) {
        return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
    };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    if (text.starts_with('#'))
        text.remove_prefix(1);
    else if (text.size() > 1 && (text.starts_with("0x") || text.starts_with("0X")))
        text.remove_prefix(2);
    return parse_color(text);
}

std::string format_color(Color color) {
    std::array<std::uint8_t, 4> channels{color.r, color.g, color.b, color.a};
    std::size_t n = color.a == 255 ? 3 : 4;
    return "#" + hex_encode(std::span<const std::uint8_t>(channels.data(), n));
}

}  // namespace tavrik
