#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/views/svg_motion/svg_motion.h"

// Any text: the frames come back bounded, and an unanimated frame text is the input itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto frames = tavrik::animated_svg_frames(text, 96, 24)) {
        if (frames->frames.size() < 2 || frames->frames.size() > 96) __builtin_trap();
        if (!(frames->period >= 0.05 && frames->period <= 8.0)) __builtin_trap();
    }
    if (tavrik::svg_frame_at(text, {}, 0.0) != text) __builtin_trap();
    (void)tavrik::number_template(text);
    (void)tavrik::parse_animation_color(text);
    (void)tavrik::parse_clock_value(text);
    return 0;
}
