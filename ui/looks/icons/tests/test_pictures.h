#pragma once
// Pictures of one colour, PNG bytes and an SVG text, for tests of picture decoding.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

namespace tavrik {

// A red 16 by 16 square.
inline const std::string svg16 =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' fill='#f00'/></svg>";

inline std::string png_bytes(int w, int h, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) std::copy(rgba.begin(), rgba.end(), px.begin() + static_cast<long>(i));
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<std::size_t>(size));
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

}  // namespace tavrik
