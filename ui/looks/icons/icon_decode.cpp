#include "ui/looks/icons/icon_decode.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>

#include "ui/kit/paint/icon_svg.h"

namespace tavrik {

std::optional<RgbaPixels> decode_icon_picture(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > max_picture_file_bytes) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return std::nullopt;
    if (w <= 0 || h <= 0 || static_cast<std::uint32_t>(w) > max_picture_side ||
        static_cast<std::uint32_t>(h) > max_picture_side)
        return std::nullopt;
    int lw = 0, lh = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load_from_memory(data, length, &lw, &lh, &channels, 4),
                                                      stbi_image_free);
    // The header and the decoded picture must agree, or the size check meant nothing.
    if (!decoded || lw != w || lh != h) return std::nullopt;

    RgbaPixels out;
    const int longer = std::max(w, h);
    if (w == static_cast<int>(icon_picture_side) && h == static_cast<int>(icon_picture_side)) {
        out = RgbaPixels{icon_picture_side, icon_picture_side,
                         std::vector<std::uint8_t>(decoded.get(), decoded.get() + static_cast<std::size_t>(w) * h * 4)};
    } else {
        const double scale = static_cast<double>(icon_picture_side) / longer;
        const int ow = std::max(1, static_cast<int>(std::lround(w * scale)));
        const int oh = std::max(1, static_cast<int>(std::lround(h * scale)));
        out = RgbaPixels{static_cast<std::uint32_t>(ow), static_cast<std::uint32_t>(oh),
                         std::vector<std::uint8_t>(static_cast<std::size_t>(ow) * oh * 4)};
        if (!stbir_resize_uint8_generic(decoded.get(), w, h, 0, out.rgba.data(), ow, oh, 0, 4, 3, 0, STBIR_EDGE_CLAMP,
                                        STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr))
            return std::nullopt;
    }
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const unsigned a = out.rgba[i + 3];
        for (int c = 0; c < 3; ++c) out.rgba[i + c] = static_cast<std::uint8_t>((out.rgba[i + c] * a + 127) / 255);
    }
    return out;
}

}  // namespace tavrik
