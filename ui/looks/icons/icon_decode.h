#pragma once
// Raster icon pictures (PNG, JPEG, GIF, BMP and the other formats stb_image knows, told apart
// by their content) decoded and fitted into 64 by 64 pixels. stb_image has no limits of its
// own, so files over 8 MiB and pictures over 4096 pixels a side are refused from their header,
// before anything is allocated for their pixels.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

inline constexpr std::size_t max_picture_file_bytes = std::size_t{8} << 20;
inline constexpr std::uint32_t max_picture_side = 4096;

// The picture with its longer side made 64 (each side at least 1, linear filter; 64 by 64
// stays as it is), premultiplied; none when it cannot be decoded or is too large.
std::optional<RgbaPixels> decode_icon_picture(std::string_view bytes);

}  // namespace tavrik
