#include "ui/views/images/picture_animation.h"

#include <algorithm>
#include <cmath>

#include "ui/views/images/fit_picture.h"
#include "ui/views/images/picture_codecs.h"

namespace tavrik {

double frame_delay_seconds(int milliseconds) { return milliseconds < 20 ? 0.1 : milliseconds / 1000.0; }

DecodedPicture decode_gif_picture(std::istream& in) {
    std::uint64_t pixels = 0;
    std::size_t count = 0;
    bool over = false;
    std::optional<std::vector<GifFrame>> frames = decode_gif(in, [&](const GifFrame& f) {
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
        if (i == 0) out.first_swatches = picture_swatches(fitted.bytes);
        const double delay = kept > 1 ? frame_delay_seconds((*frames)[i].delay_ms) : 0.0;
        out.frames.push_back({premultiplied(std::move(fitted)), delay});
    }
    return out;
}

double animation_repaint_wait(double now, double until_change) {
    const double d = std::max(until_change, animation_repaint_grid);
    const double target = std::ceil((now + d) / animation_repaint_grid - 0.000001) * animation_repaint_grid;
    return target - now;
}

}  // namespace tavrik
