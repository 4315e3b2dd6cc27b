#pragma once
// Paints each frame onto the window's back buffer and puts it on the screen, doing only the work
// the frame's changes need (ui/kit/paint/damage.h):
// - a frame like the one before is not painted, and nothing is put on the screen;
// - a frame that changes a few rectangles (a caret that blinks, a line typed) is painted there
//   only, over the last frame still in the back buffer, and those rectangles are copied to the
//   screen, which leaves the back buffer as it was (GLX_MESA_copy_sub_buffer);
// - a frame that changes most of the window is painted whole and swapped in. The back buffer
//   holds nothing known after a swap, so the next frame painted in part is painted whole first.
// A frame is painted whole, and copied whole, when a texture's pixels changed (ImGui's atlas
// gaining glyphs aside: only new triangles sample those), the clear colour changed, it is read
// back, or the screen may have lost the window's pixels; when the framebuffer's size changed it
// is painted whole and swapped in. Where the window cannot copy part of its back
// buffer, every changed frame is painted whole and swapped in.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <imgui.h>

#include "ui/kit/paint/damage.h"
#include "ui/kit/window/x_resources.h"

struct SDL_Window;

namespace tavrik {

// The calls that paint the back buffer and show it.
struct PaintTarget {
    // Clears the rectangles to the colour; all of the back buffer when there are none.
    std::function<void(const std::array<float, 4>& color, const std::vector<PixelRect>& only)> clear;
    std::function<void(ImDrawData& data)> render;
    std::function<void()> swap;
    SubBufferCopy copy;  // empty where part of the back buffer cannot be copied to the screen
};
// OpenGL's, ImGui's OpenGL 3 back end's and the window's; its GL context must be current.
PaintTarget window_paint_target(SDL_Window* window);

class Repainter {
public:
    Repainter() = default;
    explicit Repainter(PaintTarget target) : target_(std::move(target)) {}

    // What a frame asks beyond its draw data.
    struct Frame {
        std::array<float, 4> clear{};
        int width = 0, height = 0;      // the back buffer's pixels
        bool textures_changed = false;  // some texture's pixels may differ from the last frame's
        bool read_back = false;         // the back buffer is read after painting
        bool exposed = false;           // the screen may have lost the window's pixels
    };

    // Paints the frame onto the back buffer.
    void paint(ImDrawData& data, const Frame& frame);
    // Puts what paint() painted on the screen, in place of the buffer swap.
    enum class Shown : std::uint8_t {
        Nothing,  // the screen showed the frame already
        Copied,   // rectangles were copied: no vertical blank was waited for
        Swapped,
        Refused,  // the window's size changed under the copy: the next frame paints it whole
    };
    Shown show();

private:
    enum class Show : std::uint8_t { Nothing, Rects, Whole, Swap };

    PaintTarget target_;
    // The back buffer holds the frame last painted: it was not swapped since.
    bool back_current_ = false;
    // The screen may not show the frame last painted: a copy was refused.
    bool lost_ = false;
    // A frame was copied to the screen since the last swap.
    bool copied_since_swap_ = false;
    Show show_ = Show::Nothing;
    Frame last_;
    PaintBatches batches_;
    PaintedLists painted_;
    DamagePart part_;
    Damage damage_;
};

}  // namespace tavrik
