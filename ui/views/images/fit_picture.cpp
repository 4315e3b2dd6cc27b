#include "ui/views/images/fit_picture.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "ui/views/images/picture_frame.h"

namespace tavrik {

namespace {

StraightPixels as_rgba(const StraightPixels& p) {
    if (p.channels == 4) return p;
    StraightPixels out{p.width, p.height, 4, {}};
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    out.bytes.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = p.bytes.data() + i * p.channels;
        std::uint8_t* d = out.bytes.data() + i * 4;
        switch (p.channels) {
            case 1: d[0] = d[1] = d[2] = s[0]; d[3] = 255; break;
            case 2: d[0] = d[1] = d[2] = s[0]; d[3] = s[1]; break;
            default: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255; break;
        }
    }
    return out;
}

// Source span [first, last) of destination index x.
std::pair<std::uint32_t, std::uint32_t> box_span(std::uint32_t x, std::uint32_t dest, std::uint32_t src) {
    const std::uint64_t a = static_cast<std::uint64_t>(x) * src / dest;
    const std::uint64_t b = std::max<std::uint64_t>(static_cast<std::uint64_t>(x + 1) * src / dest, a + 1);
    return {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(std::min<std::uint64_t>(b, src))};
}

// Box filter of `channels` channels (3 or 4) of `p` to `size`.
std::vector<std::uint8_t> box_filter(const StraightPixels& p, FittedSize size) {
    const std::uint32_t c = p.channels;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size.width) * size.height * c);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        const auto [y0, y1] = box_span(y, size.height, p.height);
        for (std::uint32_t x = 0; x < size.width; ++x) {
            const auto [x0, x1] = box_span(x, size.width, p.width);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = p.bytes.data() + (static_cast<std::size_t>(sy) * p.width) * c;
                for (std::uint32_t sx = x0; sx < x1; ++sx)
                    for (std::uint32_t k = 0; k < c; ++k) sum[k] += row[sx * c + k];
            }
            const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
            std::uint8_t* d = out.data() + (static_cast<std::size_t>(y) * size.width + x) * c;
            for (std::uint32_t k = 0; k < c; ++k) d[k] = static_cast<std::uint8_t>(sum[k] / count);
        }
    }
    return out;
}

}  // namespace

FittedSize fitted_size(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t longest = std::max(width, height);
    if (width <= picture_shown_side && height <= picture_shown_side) return {width, height};
    const double s = static_cast<double>(picture_shown_side) / longest;
    auto side = [s](std::uint32_t v) {
        return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::round(v * s)), 1);
    };
    return {side(width), side(height)};
}

StraightPixels fit_straight(const StraightPixels& picture) {
    const FittedSize size = fitted_size(picture.width, picture.height);
    if (size.width == picture.width && size.height == picture.height) return as_rgba(picture);
    if (picture.channels == 3 || picture.channels == 4) {
        StraightPixels scaled{size.width, size.height, picture.channels, box_filter(picture, size)};
        return as_rgba(scaled);
    }
    const StraightPixels rgba = as_rgba(picture);
    return StraightPixels{size.width, size.height, 4, box_filter(rgba, size)};
}

RgbaPixels premultiplied(StraightPixels rgba) {
    assert(rgba.channels == 4);
    assert(rgba.bytes.size() == static_cast<std::size_t>(rgba.width) * rgba.height * 4);
    for (std::size_t i = 0; i + 3 < rgba.bytes.size(); i += 4) {
        const unsigned a = rgba.bytes[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) rgba.bytes[i + k] = static_cast<std::uint8_t>((rgba.bytes[i + k] * a + 127) / 255);
    }
    return RgbaPixels{rgba.width, rgba.height, std::move(rgba.bytes)};
}

RgbaPixels fit_picture(const StraightPixels& picture) { return premultiplied(fit_straight(picture)); }

}  // namespace tavrik
