#include "ui/views/images/avif/avif_decode.h"

#include <dav1d/dav1d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ui/views/images/avif/avif_container.h"
#include "ui/views/images/picture_animation.h"

namespace tavrik {

namespace {

Error unreadable() { return make_error(std::string(couldnt_read_image)); }

std::uint32_t sample_at(const std::uint8_t* plane, std::size_t stride, bool wide, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* row = plane + static_cast<std::size_t>(y) * stride;
    if (!wide) return row[x];
    return static_cast<std::uint32_t>(row[2 * x]) | static_cast<std::uint32_t>(row[2 * x + 1]) << 8;
}

std::uint32_t depth_of(const Av1Picture& p) { return p.high_bit_depth < 3 ? 8u + 2u * p.high_bit_depth : 8u; }

// An n-bit value to 8 bits, and limited range to full range, in 32-bit integers.
std::uint32_t rescale(std::uint32_t v, std::uint32_t max) { return (std::min(v, max) * 255 + max / 2) / max; }
std::uint32_t expand(std::uint32_t v, std::uint32_t n) {
    const std::uint32_t step = 1u << (n - 8), max = (1u << n) - 1;
    return v < 16 * step ? 0u : (v - 16 * step) * max / (219 * step);
}

std::pair<double, double> coefficients(std::uint8_t matrix) {
    switch (matrix) {
        case 1: return {0.2126, 0.0722};
        case 4: return {0.30, 0.11};
        case 7: return {0.212, 0.087};
        case 9:
        case 10: return {0.2627, 0.0593};
        default: return {0.299, 0.114};  // BT.601, and every code without a transform of its own here
    }
}

Av1Picture picture_of(Dav1dPicture& decoded) {
    auto held = std::shared_ptr<Dav1dPicture>(new Dav1dPicture(decoded), [](Dav1dPicture* p) {
        dav1d_picture_unref(p);
        delete p;
    });
    decoded = Dav1dPicture{};
    Av1Picture out;
    out.width = static_cast<std::uint32_t>(held->p.w);
    out.height = static_cast<std::uint32_t>(held->p.h);
    switch (held->p.layout) {
        case DAV1D_PIXEL_LAYOUT_I400: out.layout = Av1Picture::Layout::Monochrome; break;
        case DAV1D_PIXEL_LAYOUT_I420: out.layout = Av1Picture::Layout::Yuv420; break;
        case DAV1D_PIXEL_LAYOUT_I422: out.layout = Av1Picture::Layout::Yuv422; break;
        default: out.layout = Av1Picture::Layout::Yuv444; break;
    }
    out.wide_samples = held->p.bpc > 8;
    if (held->seq_hdr) {
        out.high_bit_depth = static_cast<std::uint8_t>(held->seq_hdr->hbd);
        out.matrix = static_cast<std::uint8_t>(held->seq_hdr->mtrx);
        out.full_range = held->seq_hdr->color_range != 0;
    }
    for (int i = 0; i < 3; ++i) out.plane[i] = static_cast<const std::uint8_t*>(held->data[i]);
    out.luma_stride = static_cast<std::size_t>(held->stride[0]);
    out.chroma_stride = static_cast<std::size_t>(held->stride[1]);
    if (held->m.timestamp != std::numeric_limits<std::int64_t>::min()) out.timestamp = held->m.timestamp;
    out.owner = std::move(held);
    return out;
}

// Takes every picture the decoder has ready into the queue; false on a failure.
bool take_pictures(Dav1dContext* context, std::deque<Av1Picture>& queue) {
    for (;;) {
        Dav1dPicture decoded{};
        const int got = dav1d_get_picture(context, &decoded);
        if (got == DAV1D_ERR(EAGAIN)) return true;
        if (got < 0) return false;
        if (!decoded.seq_hdr) {
            dav1d_picture_unref(&decoded);
            return false;
        }
        queue.push_back(picture_of(decoded));
    }
}

// One row of a chroma plane at full width, in sixteenths of a level: the covering sample, or for
// 8-bit subsampled pictures the bilinear blend of the samples around each pixel's centre
// (weights 1/4 and 3/4 along each subsampled direction).
void chroma_row(const Av1Picture& p, int plane, std::uint32_t y, std::vector<std::int32_t>& out) {
    const bool across = p.layout != Av1Picture::Layout::Yuv444, down = p.layout == Av1Picture::Layout::Yuv420;
    const std::uint32_t columns = across ? (p.width + 1) / 2 : p.width, rows = down ? (p.height + 1) / 2 : p.height;
    const std::uint8_t* base = p.plane[plane];
    out.resize(p.width);
    if (p.wide_samples || !across) {
        const std::uint32_t cy = down ? y / 2 : y;
        for (std::uint32_t x = 0; x < p.width; ++x)
            out[x] = static_cast<std::int32_t>(sample_at(base, p.chroma_stride, p.wide_samples, across ? x / 2 : x, cy)) * 16;
        return;
    }
    // Vertical blend into quarters, then horizontal into sixteenths.
    std::vector<std::int32_t> column(columns);
    const std::uint8_t* near = base + static_cast<std::size_t>(down ? y / 2 : y) * p.chroma_stride;
    if (!down) {
        for (std::uint32_t c = 0; c < columns; ++c) column[c] = near[c] * 4;
    } else {
        const std::uint32_t j = y / 2;
        const std::uint32_t other = (y % 2 == 0) ? (j == 0 ? 0 : j - 1) : std::min(j + 1, rows - 1);
        const std::uint8_t* far = base + static_cast<std::size_t>(other) * p.chroma_stride;
        for (std::uint32_t c = 0; c < columns; ++c) column[c] = near[c] * 3 + far[c];
    }
    for (std::uint32_t x = 0; x < p.width; ++x) {
        const std::uint32_t i = x / 2;
        const std::uint32_t other = (x % 2 == 0) ? (i == 0 ? 0 : i - 1) : std::min(i + 1, columns - 1);
        out[x] = column[i] * 3 + column[other];
    }
}

}  // namespace

std::optional<Av1Decoder> Av1Decoder::open() {
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.n_threads = 1;
    settings.max_frame_delay = 1;
    settings.frame_size_limit = avif_picture_size_limit;
    Dav1dContext* context = nullptr;
    if (dav1d_open(&context, &settings) < 0 || !context) return std::nullopt;
    return Av1Decoder(context);
}

Av1Decoder::Av1Decoder(Av1Decoder&& other) noexcept
    : queue(std::move(other.queue)), context_(std::exchange(other.context_, nullptr)) {}

Av1Decoder& Av1Decoder::operator=(Av1Decoder&& other) noexcept {
    if (this != &other) {
        queue.clear();
        if (context_) dav1d_close(&context_);
        queue = std::move(other.queue);
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

Av1Decoder::~Av1Decoder() {
    queue.clear();
    if (context_) dav1d_close(&context_);
}

Result<void> send_av1_sample(Av1Decoder& decoder, std::string_view bytes, std::int64_t index) {
    Dav1dData data{};
    if (!bytes.empty()) {
        std::uint8_t* buffer = dav1d_data_create(&data, bytes.size());
        if (!buffer) return unreadable();
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    data.m.timestamp = index;
    for (;;) {
        const int sent = dav1d_send_data(decoder.context_, &data);
        if (sent == 0 && data.sz == 0) break;
        if (sent == 0 || sent == DAV1D_ERR(EAGAIN)) {
            // It wants its pictures taken before it takes the rest.
            if (!take_pictures(decoder.context_, decoder.queue)) {
                dav1d_data_unref(&data);
                return unreadable();
            }
            continue;
        }
        dav1d_data_unref(&data);
        return unreadable();
    }
    if (!take_pictures(decoder.context_, decoder.queue)) return unreadable();
    return {};
}

Result<Av1Picture> decode_av1_still(std::string_view bytes) {
    std::optional<Av1Decoder> decoder = Av1Decoder::open();
    if (!decoder) return unreadable();
    if (Result<void> sent = send_av1_sample(*decoder, bytes, 0); !sent) return std::move(sent).take_error();
    if (decoder->queue.empty()) return unreadable();
    Av1Picture first = std::move(decoder->queue.front());
    return first;
}

Result<StraightPixels> convert_av1_picture(const Av1Picture& colour, const Av1Picture* alpha, bool premultiplied) {
    const std::uint64_t pixels = std::uint64_t{colour.width} * colour.height;
    if (pixels == 0 || pixels > std::numeric_limits<std::size_t>::max() / 4 || !colour.plane[0]) return unreadable();
    const bool mono = colour.layout == Av1Picture::Layout::Monochrome;
    if (!mono && (!colour.plane[1] || !colour.plane[2])) return unreadable();
    if (alpha && (alpha->width != colour.width || alpha->height != colour.height || !alpha->plane[0]))
        return unreadable();
    StraightPixels out{colour.width, colour.height, 4, std::vector<std::uint8_t>(static_cast<std::size_t>(pixels) * 4, 255)};
    const std::uint32_t n = depth_of(colour), max = (1u << n) - 1, step = 1u << (n - 8);
    const bool across = colour.layout != Av1Picture::Layout::Yuv444, down = colour.layout == Av1Picture::Layout::Yuv420;
    // R' = Y + 2(1 - kr) Cr, B' = Y + 2(1 - kb) Cb, G' from both, each normalised by the range
    // and scaled to 0..255, the coefficients in fixed point with 13 fractional bits.
    const auto [kr, kb] = coefficients(colour.matrix);
    const double kg = 1.0 - kr - kb;
    const double luma_scale = 255.0 / (colour.full_range ? max : 219.0 * step);
    const double chroma_scale = 255.0 / (colour.full_range ? max : 224.0 * step);
    auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * 8192.0)); };
    const std::int64_t k_luma = fixed(luma_scale), k_rv = fixed(chroma_scale * 2 * (1 - kr)),
                       k_bu = fixed(chroma_scale * 2 * (1 - kb)), k_gu = fixed(chroma_scale * 2 * kb * (1 - kb) / kg),
                       k_gv = fixed(chroma_scale * 2 * kr * (1 - kr) / kg);
    const std::int64_t luma_offset = colour.full_range ? 0 : 16 * step, centre = 128 * 16 * step;
    auto to_level = [](std::int64_t v) {  // sixteenths of 1/8192, rounded
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>((v + 65536) >> 17, 0, 255));
    };
    std::vector<std::int32_t> cb, cr;
    for (std::uint32_t y = 0; y < colour.height; ++y) {
        std::uint8_t* d = out.bytes.data() + static_cast<std::size_t>(y) * colour.width * 4;
        if (mono) {  // grey, whatever the matrix
            for (std::uint32_t x = 0; x < colour.width; ++x, d += 4) {
                const std::uint32_t g = sample_at(colour.plane[0], colour.luma_stride, colour.wide_samples, x, y);
                d[0] = d[1] = d[2] = static_cast<std::uint8_t>(rescale(colour.full_range ? g : expand(g, n), max));
            }
            continue;
        }
        if (colour.matrix == 0) {  // GBR; subsampled chroma from its covering sample
            const std::uint32_t cy = down ? y / 2 : y;
            for (std::uint32_t x = 0; x < colour.width; ++x, d += 4) {
                const std::uint32_t cx = across ? x / 2 : x;
                d[0] = static_cast<std::uint8_t>(
                    rescale(sample_at(colour.plane[2], colour.chroma_stride, colour.wide_samples, cx, cy), max));
                d[1] = static_cast<std::uint8_t>(
                    rescale(sample_at(colour.plane[0], colour.luma_stride, colour.wide_samples, x, y), max));
                d[2] = static_cast<std::uint8_t>(
                    rescale(sample_at(colour.plane[1], colour.chroma_stride, colour.wide_samples, cx, cy), max));
            }
            continue;
        }
        chroma_row(colour, 1, y, cb);
        chroma_row(colour, 2, y, cr);
        for (std::uint32_t x = 0; x < colour.width; ++x, d += 4) {
            const std::int64_t luma =
                k_luma * 16 *
                (static_cast<std::int64_t>(sample_at(colour.plane[0], colour.luma_stride, colour.wide_samples, x, y)) -
                 luma_offset);
            const std::int64_t u = cb[x] - centre, v = cr[x] - centre;
            d[0] = to_level(luma + k_rv * v);
            d[1] = to_level(luma - k_gu * u - k_gv * v);
            d[2] = to_level(luma + k_bu * u);
        }
    }
    if (alpha) {
        const std::uint32_t na = depth_of(*alpha), ma = (1u << na) - 1;
        for (std::uint32_t y = 0; y < colour.height; ++y)
            for (std::uint32_t x = 0; x < colour.width; ++x) {
                std::uint32_t a = sample_at(alpha->plane[0], alpha->luma_stride, alpha->wide_samples, x, y);
                if (!alpha->full_range) a = expand(a, na);
                out.bytes[(static_cast<std::size_t>(y) * colour.width + x) * 4 + 3] = static_cast<std::uint8_t>(rescale(a, ma));
            }
    }
    if (premultiplied)
        for (std::size_t i = 0; i + 3 < out.bytes.size(); i += 4) {
            const unsigned a = out.bytes[i + 3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c)
                out.bytes[i + c] = static_cast<std::uint8_t>(std::min(255u, (out.bytes[i + c] * 255u + a / 2) / a));
        }
    return out;
}

namespace {

DecodedPicture frames_from(std::vector<StraightPixels> fitted, std::vector<double> delays) {
    DecodedPicture out;
    out.kind = DecodedPicture::Kind::Frames;
    out.first_swatches = extract_swatches(fitted.front().bytes);
    for (std::size_t i = 0; i < fitted.size(); ++i) out.frames.push_back({premultiplied(std::move(fitted[i])), delays[i]});
    return out;
}

// The image sequence's frames; none when it has no colour track or gives no picture.
std::optional<DecodedPicture> decode_sequence(const AvifContainer& c, std::string_view file) {
    const AvifTrack* colour = nullptr;
    for (const AvifTrack& t : c.tracks)
        if (t.kind == AvifTrackKind::Video || t.kind == AvifTrackKind::Picture) {
            colour = &t;
            break;
        }
    if (!colour) return std::nullopt;
    const AvifTrack* alpha_track = nullptr;
    if (colour->id)
        for (const AvifTrack& t : c.tracks)
            if (t.kind == AvifTrackKind::AuxiliaryVideo && references_track(t, *colour->id)) {
                alpha_track = &t;
                break;
            }
    const double timescale = colour->timescale && *colour->timescale ? *colour->timescale : 1000.0;
    const std::size_t keep = held_frame_limit + 1;
    std::optional<AvifSampleTable> samples = avif_sample_table(*colour, keep);
    std::optional<AvifSampleTable> alpha_samples;
    if (alpha_track) alpha_samples = avif_sample_table(*alpha_track, keep);
    if (!samples || (alpha_track && !alpha_samples)) return DecodedPicture::failed(couldnt_read_image);
    std::optional<Av1Decoder> decoder = Av1Decoder::open();
    std::optional<Av1Decoder> alpha_decoder;
    if (alpha_track) alpha_decoder = Av1Decoder::open();
    if (!decoder || (alpha_track && !alpha_decoder)) return DecodedPicture::failed(couldnt_read_image);

    auto bytes_of = [&](const AvifSample& s) -> std::optional<std::string_view> {
        if (s.start > s.end || s.end > file.size()) return std::nullopt;
        return file.substr(static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.end - s.start));
    };
    const bool too_many = samples->count > held_frame_limit;
    std::vector<StraightPixels> fitted;
    std::vector<double> delays;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < samples->samples.size(); ++i) {
        const std::optional<std::string_view> data = bytes_of(samples->samples[i]);
        if (!data || !send_av1_sample(*decoder, *data, static_cast<std::int64_t>(i)))
            return DecodedPicture::failed(couldnt_read_image);
        if (alpha_decoder && i < alpha_samples->samples.size()) {
            const std::optional<std::string_view> a = bytes_of(alpha_samples->samples[i]);
            if (!a || !send_av1_sample(*alpha_decoder, *a, static_cast<std::int64_t>(i)))
                return DecodedPicture::failed(couldnt_read_image);
        }
        while (!decoder->queue.empty()) {
            Av1Picture picture = std::move(decoder->queue.front());
            decoder->queue.pop_front();
            std::optional<Av1Picture> alpha;
            if (alpha_decoder && !alpha_decoder->queue.empty()) {
                alpha = std::move(alpha_decoder->queue.front());
                alpha_decoder->queue.pop_front();
            }
            double delay = 0.1;
            if (picture.timestamp && *picture.timestamp >= 0 &&
                static_cast<std::uint64_t>(*picture.timestamp) < samples->samples.size()) {
                const AvifSample& s = samples->samples[static_cast<std::size_t>(*picture.timestamp)];
                delay = static_cast<double>(std::max<std::int64_t>(0, s.composition_end - s.composition_start)) / timescale;
            }
            if (!(delay > 0)) delay = 0.1;
            Result<StraightPixels> rgba = convert_av1_picture(picture, alpha ? &*alpha : nullptr, c.premultiplied);
            if (!rgba) return DecodedPicture::failed(rgba.error());
            fitted.push_back(fit_straight(*rgba));
            delays.push_back(delay);
            total += std::uint64_t{fitted.back().width} * fitted.back().height;
            if (too_many || std::uint64_t{picture.width} * picture.height > held_pixel_limit || total > held_pixel_limit) {
                fitted.resize(1);
                return frames_from(std::move(fitted), {0.0});
            }
        }
    }
    if (fitted.empty()) return std::nullopt;
    if (fitted.size() == 1) delays[0] = 0.0;
    return frames_from(std::move(fitted), std::move(delays));
}

}  // namespace

DecodedPicture decode_avif(std::string_view bytes) {
    const std::optional<AvifContainer> container = parse_avif_container(bytes);
    if (!container) return DecodedPicture::failed(couldnt_read_image);
    if (std::optional<DecodedPicture> sequence = decode_sequence(*container, bytes)) return std::move(*sequence);
    if (!container->primary_data) return DecodedPicture::failed(unsupported_image);
    Result<Av1Picture> colour = decode_av1_still(*container->primary_data);
    if (!colour) return DecodedPicture::failed(colour.error());
    std::optional<Av1Picture> alpha;
    if (container->alpha_data) {
        Result<Av1Picture> decoded = decode_av1_still(*container->alpha_data);
        if (!decoded) return DecodedPicture::failed(decoded.error());
        alpha = std::move(*decoded);
    }
    Result<StraightPixels> rgba = convert_av1_picture(*colour, alpha ? &*alpha : nullptr, container->premultiplied);
    if (!rgba) return DecodedPicture::failed(rgba.error());
    std::vector<StraightPixels> one;
    one.push_back(fit_straight(*rgba));
    return frames_from(std::move(one), {0.0});
}

}  // namespace tavrik
