#pragma once
// Animated GIF and WebP pictures held in memory: every frame composed, scaled and timed, up to 300
// frames and 16,777,216 scaled pixels. A longer or larger animation shows its first frame as a
// still (its frames are not streamed in this build). And the one repaint grid every animation
// on screen shares.

#include <functional>
#include <istream>
#include <optional>
#include <string_view>

#include "ui/views/images/picture_frame.h"

namespace tavrik {

inline constexpr std::size_t held_frame_limit = 300;
inline constexpr std::uint64_t held_pixel_limit = 16'777'216;
inline constexpr double animation_repaint_grid = 0.05;

// A delay under 20 ms (none included) plays as 0.1 s.
double frame_delay_seconds(int milliseconds);

// The GIF as frames (two or more: an animation; one: a still); a failure when nothing could
// be read from it.
DecodedPicture decode_gif_picture(std::istream& in);
// An animated WebP the same way; none for a still one (the still decoder takes it).
std::optional<DecodedPicture> decode_webp_animation(std::string_view bytes);

// The wait until the repaint that shows an animation's next frame: the first point of the
// 0.05 s grid at least max(`until_change`, 0.05) seconds after `now`.
double animation_repaint_wait(double now, double until_change);

}  // namespace tavrik
