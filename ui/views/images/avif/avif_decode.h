#pragma once
// AVIF pictures through libavif (dav1d below it, one thread, at most 67,108,864 pixels a
// picture): an image sequence as frames, else the primary item; the YUV planes are turned into
// RGBA here, never by libavif's converter, so every plane is read only where it exists.

#include <cstdint>
#include <string_view>

#include "ui/views/images/picture_frame.h"

namespace tavrik {

inline constexpr std::uint32_t avif_picture_size_limit = 67'108'864;

// Frames (more than one: an animation of up to 300 frames and 16,777,216 fitted pixels, past
// which only the first is kept, still), or "Couldn't read image" / "Unsupported image format".
DecodedPicture decode_avif(std::string_view bytes);

// One decoded picture's planes as straight RGBA.
struct Av1Planes {
    std::uint32_t width = 0, height = 0;
    std::uint32_t depth = 8;            // bits of each sample
    std::uint8_t layout = 0;            // 0: 4:4:4, 1: 4:2:2, 2: 4:2:0, 3: monochrome
    bool full_range = true;
    std::uint16_t matrix = 2;           // the matrix-coefficients code
    const std::uint8_t* plane[3] = {};  // Y, U, V
    std::uint32_t row_bytes[3] = {};
    const std::uint8_t* alpha = nullptr;
    std::uint32_t alpha_row_bytes = 0;
    bool alpha_premultiplied = false;
};
std::vector<std::uint8_t> convert_av1_picture(const Av1Planes& p);

}  // namespace tavrik
