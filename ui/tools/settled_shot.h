#pragma once
// The window probes' common last step: draw a frame body until the window has settled, draw it
// once more while noting every painted text, and read that frame back as a screenshot, written
// to a PNG. The probes then look for their texts and colours in it.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/window/window.h"

namespace tavrik {

struct SettledShot {
    Screenshot shot;
    std::vector<PaintedText> painted;  // in the last frame

    // The first text painted exactly so, or null.
    const PaintedText* find(std::string_view text) const {
        for (const PaintedText& t : painted)
            if (t.text == text) return &t;
        return nullptr;
    }
};

// Whether an RGBA pixel is within 60 (summed over the channels) of `want`.
inline bool pixel_close_to(std::uint32_t pixel, Color32 want) {
    const Color c = want.to_straight();
    const int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF),
              b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::abs(r - c.r) + std::abs(g - c.g) + std::abs(b - c.b) < 60;
}

// Draws `body` for `settle`, a frame every 20 ms, then the captured frame. Null, after printing
// "<program>: <why>", when the PNG can't be written.
template <typename Body>
std::optional<SettledShot> settle_and_capture(Window& window, Body&& body, std::chrono::milliseconds settle,
                                              const std::string& png, const char* program) {
    window.set_capture(true);
    window.gui().log_painted_text = true;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < settle) {
        window.frame(body);
        window.wait(0.02);
    }
    SettledShot out;
    window.frame([&] {
        window.gui().painted_text().clear();
        body();
        out.painted = window.gui().painted_text();
    });
    keep_gl_driver_loaded();
    out.shot = window.screenshot();
    if (auto written = out.shot.write_png(png); !written) {
        std::fprintf(stderr, "%s: %s\n", program, written.error().c_str());
        return std::nullopt;
    }
    return out;
}

}  // namespace tavrik
