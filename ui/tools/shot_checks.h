#pragma once
// What the screenshot tools check in a captured frame: the frame drawn and saved, not blank,
// and a painted rectangle inked on the background it should sit on.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "shared/color.h"
#include "ui/kit/window/window.h"

namespace tavrik {

// The largest difference of one colour channel between an RGBA pixel and `want`.
inline int channel_gap(std::uint32_t pixel, Color want) {
    const int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF),
              b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
}

// Draws `frames` frames of `body` with capture on and reads the last one back, writing it to
// `png` when one is named. Null, after printing "<program>: <why>", when the file can't be written.
template <typename Body>
std::optional<Screenshot> capture_frames(Window& window, Body&& body, int frames, const std::string& png,
                                         const char* program) {
    window.set_capture(true);
    for (int i = 0; i < frames; ++i) window.frame(body);
    keep_gl_driver_loaded();
    Screenshot shot = window.screenshot();
    if (!png.empty()) {
        if (auto written = shot.write_png(png); !written) {
            std::fprintf(stderr, "%s: %s\n", program, written.error().c_str());
            return std::nullopt;
        }
    }
    return shot;
}

// True, after printing why, when a grid of every third pixel holds fewer than `at_least` colours.
inline bool looks_blank(const Screenshot& shot, std::size_t at_least, const char* program) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 3)
        for (int x = 0; x < shot.width; x += 3) colours.insert(shot.pixel(x, y));
    if (colours.size() >= at_least) return false;
    std::fprintf(stderr, "%s: the frame looks blank (%zu colours)\n", program, colours.size());
    return true;
}

struct InkCount {
    int ink = 0;     // pixels more than `ink_gap` from the background
    int ground = 0;  // pixels within `ground_gap` of it
    int seen = 0;
};

// Counts the pixels of `rect` (in GUI points) in the screenshot of `window`.
inline InkCount count_ink(const Screenshot& shot, Window& window, const ImRect& rect, Color background,
                          int ink_gap = 40, int ground_gap = 40) {
    const float sx = static_cast<float>(shot.width) / window.gui().screen_size().x;
    const float sy = static_cast<float>(shot.height) / window.gui().screen_size().y;
    InkCount count;
    for (int y = static_cast<int>(rect.Min.y * sy); y < static_cast<int>(rect.Max.y * sy); ++y) {
        for (int x = static_cast<int>(rect.Min.x * sx); x < static_cast<int>(rect.Max.x * sx); ++x) {
            const int gap = channel_gap(shot.pixel(x, y), background);
            ++count.seen;
            if (gap > ink_gap) ++count.ink;
            if (gap <= ground_gap) ++count.ground;
        }
    }
    return count;
}

}  // namespace tavrik
