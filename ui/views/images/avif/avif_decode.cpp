#include "ui/views/images/avif/avif_decode.h"

#include <avif/avif.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/views/images/fit_picture.h"
#include "ui/views/images/picture_animation.h"

namespace tavrik {

namespace {

std::uint32_t sample(const std::uint8_t* plane, std::uint32_t row_bytes, std::uint32_t depth, std::uint32_t x,
                     std::uint32_t y) {
    const std::uint8_t* row = plane + static_cast<std::size_t>(y) * row_bytes;
    if (depth == 8) return row[x];
    return static_cast<std::uint32_t>(row[2 * x]) | static_cast<std::uint32_t>(row[2 * x + 1]) << 8;
}

std::pair<double, double> coefficients(std::uint16_t matrix) {
    switch (matrix) {
        case 1: return {0.2126, 0.0722};
        case 4: return {0.30, 0.11};
        case 7: return {0.212, 0.087};
        case 9:
        case 10: return {0.2627, 0.0593};
        default: return {0.299, 0.114};  // BT.601, and the codes without a transform of their own here
    }
}

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

}  // namespace

std::vector<std::uint8_t> convert_av1_picture(const Av1Planes& p) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(p.width) * p.height * 4, 255);
    const std::uint32_t n = p.depth, max = (1u << n) - 1;
    const std::uint32_t step = 1u << (n - 8);
    auto rescale = [&](std::uint32_t v, std::uint32_t m) { return (std::min(v, m) * 255 + m / 2) / m; };
    auto expand = [&](std::uint32_t v) { return v < 16 * step ? 0u : (v - 16 * step) * max / (219 * step); };
    const auto [kr, kb] = coefficients(p.matrix);
    const double kg = 1.0 - kr - kb;
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            std::uint8_t* d = out.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
            const std::uint32_t yy = sample(p.plane[0], p.row_bytes[0], n, x, y);
            if (p.layout == 3) {  // monochrome: grey, whatever the matrix
                const std::uint32_t g = rescale(p.full_range ? yy : expand(yy), max);
                d[0] = d[1] = d[2] = static_cast<std::uint8_t>(g);
                continue;
            }
            // The chroma sample whose area covers the pixel.
            const std::uint32_t cx = p.layout == 0 ? x : x / 2, cy = p.layout == 2 ? y / 2 : y;
            const std::uint32_t u = sample(p.plane[1], p.row_bytes[1], n, cx, cy);
            const std::uint32_t v = sample(p.plane[2], p.row_bytes[2], n, cx, cy);
            if (p.matrix == 0) {
                d[0] = static_cast<std::uint8_t>(rescale(v, max));
                d[1] = static_cast<std::uint8_t>(rescale(yy, max));
                d[2] = static_cast<std::uint8_t>(rescale(u, max));
                continue;
            }
            double luma, cb, cr;
            if (p.full_range) {
                luma = yy / static_cast<double>(max);
                cb = (static_cast<double>(u) - 128.0 * step) / max;
                cr = (static_cast<double>(v) - 128.0 * step) / max;
            } else {
                luma = (static_cast<double>(yy) - 16.0 * step) / (219.0 * step);
                cb = (static_cast<double>(u) - 128.0 * step) / (224.0 * step);
                cr = (static_cast<double>(v) - 128.0 * step) / (224.0 * step);
            }
            const double r = luma + 2 * (1 - kr) * cr;
            const double b = luma + 2 * (1 - kb) * cb;
            const double g = luma - (2 * kb * (1 - kb) * cb + 2 * kr * (1 - kr) * cr) / kg;
            d[0] = to_byte(r), d[1] = to_byte(g), d[2] = to_byte(b);
        }
    if (p.alpha) {
        for (std::uint32_t y = 0; y < p.height; ++y)
            for (std::uint32_t x = 0; x < p.width; ++x)
                out[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3] =
                    static_cast<std::uint8_t>(rescale(sample(p.alpha, p.alpha_row_bytes, n, x, y), max));
        if (p.alpha_premultiplied)
            for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
                const unsigned a = out[i + 3];
                if (a == 0 || a == 255) continue;
                for (int c = 0; c < 3; ++c) out[i + c] = static_cast<std::uint8_t>(std::min(255u, (out[i + c] * 255u + a / 2) / a));
            }
    }
    return out;
}

DecodedPicture decode_avif(std::string_view bytes) {
    std::unique_ptr<avifDecoder, void (*)(avifDecoder*)> dec(avifDecoderCreate(), avifDecoderDestroy);
    if (!dec) return DecodedPicture::failed(couldnt_read_image);
    dec->maxThreads = 1;
    dec->imageSizeLimit = avif_picture_size_limit;
    dec->strictFlags = AVIF_STRICT_DISABLED;
    if (avifDecoderSetIOMemory(dec.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) !=
            AVIF_RESULT_OK ||
        avifDecoderParse(dec.get()) != AVIF_RESULT_OK)
        return DecodedPicture::failed(couldnt_read_image);
    const bool long_sequence = dec->imageCount > static_cast<int>(held_frame_limit);
    DecodedPicture out;
    out.kind = DecodedPicture::Kind::Frames;
    std::uint64_t pixels = 0;
    while (avifDecoderNextImage(dec.get()) == AVIF_RESULT_OK) {
        const avifImage* im = dec->image;
        if (!im || im->width == 0 || im->height == 0 || !im->yuvPlanes[0]) return DecodedPicture::failed(couldnt_read_image);
        if (im->depth != 8 && im->depth != 10 && im->depth != 12) return DecodedPicture::failed(unsupported_image);
        Av1Planes p;
        p.width = im->width;
        p.height = im->height;
        p.depth = im->depth;
        p.full_range = im->yuvRange == AVIF_RANGE_FULL;
        p.matrix = static_cast<std::uint16_t>(im->matrixCoefficients);
        switch (im->yuvFormat) {
            case AVIF_PIXEL_FORMAT_YUV444: p.layout = 0; break;
            case AVIF_PIXEL_FORMAT_YUV422: p.layout = 1; break;
            case AVIF_PIXEL_FORMAT_YUV420: p.layout = 2; break;
            default: p.layout = 3; break;
        }
        if (p.layout != 3 && (!im->yuvPlanes[1] || !im->yuvPlanes[2])) p.layout = 3;
        for (int i = 0; i < 3; ++i) {
            p.plane[i] = im->yuvPlanes[i];
            p.row_bytes[i] = im->yuvRowBytes[i];
        }
        p.alpha = im->alphaPlane;
        p.alpha_row_bytes = im->alphaRowBytes;
        p.alpha_premultiplied = im->alphaPremultiplied;
        StraightPixels straight{p.width, p.height, 4, convert_av1_picture(p)};
        StraightPixels fitted = fit_straight(straight);
        if (out.frames.empty()) out.first_swatches = extract_swatches(fitted.bytes);
        pixels += std::uint64_t{fitted.width} * fitted.height;
        const double duration = dec->imageTiming.duration > 0 ? dec->imageTiming.duration : 0.1;
        out.frames.push_back({premultiplied(std::move(fitted)), duration});
        if (long_sequence || std::uint64_t{p.width} * p.height > held_pixel_limit || pixels > held_pixel_limit) {
            out.frames.resize(1);
            break;
        }
    }
    if (out.frames.empty()) return DecodedPicture::failed(unsupported_image);
    if (out.frames.size() == 1) out.frames[0].delay = 0.0;
    return out;
}

}  // namespace tavrik
