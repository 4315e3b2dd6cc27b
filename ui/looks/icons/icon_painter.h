#pragma once
// The icon painter `paint_icon` hands every icon to once `install_icon_painter` has run: a
// picture of the active pack first, then a registered custom icon's picture, animation or
// script drawing, else the built-in drawing (a custom icon's fallback). UI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

// What the media viewers' motion clocks tell about things that move; the program sets them when
// its window opens. Until then (tools, tests) the stand-ins answer as with motion switched off
// (a looping animation shows its first frame, one that plays once its last, and script
// drawings stand still).
struct IconMotionSource {
    std::function<std::size_t(std::uint32_t key, const ImRect& square, std::size_t count, double seconds, bool loop)>
        animation_frame;
    std::function<double(std::uint32_t key, bool pointer_over)> motion_clock;
};
void set_icon_motion_source(IconMotionSource source);

void paint_icon_now(const IconPack& pack, ImDrawList* dl, Icon icon, const ImRect& rect, Color32 tint,
                    float picture_size, float drawing_size);

// Makes `paint_icon` use `paint_icon_now`.
void install_icon_painter();

}  // namespace tavrik
