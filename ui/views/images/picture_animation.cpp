#include "ui/views/images/picture_animation.h"

#include <algorithm>
#include <cmath>

#include "ui/views/images/fit_picture.h"
#include "ui/views/images/picture_codecs.h"

namespace tavrik {

double frame_delay_seconds(int milliseconds) { return milliseconds < 20 ? 0.1 : milliseconds / 1000.0; }

namespace {

using FrameReader = std::function<std::optional<std::vector<AnimatedFrame>>(const std::function<bool(const AnimatedFrame&)>&)>;

DecodedPicture held_animation(const FrameReader& read) {
    std::uint64_t pixels = 0;
    std::size_t count = 0;
    bool over = false;
    std::optional<std::vector<AnimatedFrame>> frames = read([&](const AnimatedFrame& f) {
        const FittedSize size = fitted_size(f.image.width, f.image.height);
        pixels += std::uint64_t{size.width} * size.height;
        if (++count > held_frame_limit) over = true;
        // The frame past a limit ends the reading; the animation then shows its first frame.
        if (pixels > held_pixel_limit && pixels != std::uint64_t{size.width} * size.height) over = true;
        return !over;
    });
    if (!frames || frames->empty()) return DecodedPicture::failed(unsupported_image);
    if (frames->size() > held_frame_limit) over = true;
    const std::size_t kept = over ? 1 : std::min(frames->size(), held_frame_limit);
    DecodedPicture out;
    out.kind = DecodedPicture::Kind::Frames;
    for (std::size_t i = 0; i < kept; ++i) {
        StraightPixels fitted = fit_straight((*frames)[i].image);
        if (i == 0) out.first_swatches = extract_swatches(fitted.bytes);
        const double delay = kept > 1 ? frame_delay_seconds((*frames)[i].delay_ms) : 0.0;
        out.frames.push_back({premultiplied(std::move(fitted)), delay});
    }
    return out;
}

}  // namespace

DecodedPicture decode_gif_picture(std::istream& in) {
    return held_animation([&](const auto& more) { return decode_gif(in, more); });
}

std::optional<DecodedPicture> decode_webp_animation(std::string_view bytes) {
    DecodedPicture out = held_animation([&](const auto& more) { return decode_webp_frames(bytes, more); });
    if (out.kind == DecodedPicture::Kind::Failed) return std::nullopt;
    return out;
}

double animation_repaint_wait(double now, double until_change) {
    const double d = std::max(until_change, animation_repaint_grid);
    const double target = std::ceil((now + d) / animation_repaint_grid - 0.000001) * animation_repaint_grid;
    return target - now;
}

}  // namespace tavrik
