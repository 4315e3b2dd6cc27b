#pragma once
// PNG bytes of a picture of one colour, for tests of picture decoding.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

namespace tavrik {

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
