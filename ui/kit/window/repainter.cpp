#include "ui/kit/window/repainter.h"

#include <utility>

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>

namespace tavrik {
namespace {

// A frame is painted in part only while its damage stays under this share of the window (its
// pixels, and its triangles that changed): past it, cutting the lists saves the driver little.
constexpr double kWholeShare = 0.6;

// The back end is about to make or drop a texture of ImGui's: texture pixels are not compared,
// so the frame is painted whole. Updates alone don't ask for that: ImGui's atlas only ever sends
// rectangles newly packed (glyphs rasterized for this frame), never pixels under a rectangle in
// use, so only the triangles new in this frame sample them, and those are damage already. A
// repack, a rebuild or a grown atlas comes as a new texture.
bool textures_pending(const ImDrawData& data) {
    if (!data.Textures) return false;
    for (const ImTextureData* t : *data.Textures)
        if (t->Status != ImTextureStatus_OK && t->Status != ImTextureStatus_WantUpdates) return true;
    return false;
}

}  // namespace

PaintTarget window_paint_target(SDL_Window* window) {
    PaintTarget t;
    t.clear = [](const std::array<float, 4>& color, const std::vector<PixelRect>& only) {
        glClearColor(color[0], color[1], color[2], color[3]);
        if (only.empty()) {
            glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        for (const PixelRect& r : only) {
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    };
    t.render = [](ImDrawData& data) { ImGui_ImplOpenGL3_RenderDrawData(&data); };
    t.swap = [window] { SDL_GL_SwapWindow(window); };
    t.copy = sub_buffer_copy(window);
    return t;
}

void Repainter::paint(ImDrawData& data, const Frame& frame) {
    paint_batches(data, batches_);
    const bool resized = frame.width != last_.width || frame.height != last_.height;
    if (frame.textures_changed || frame.read_back || frame.exposed || resized || frame.clear != last_.clear || lost_ ||
        textures_pending(data))
        painted_.forget();
    // A driver may size the back buffer to the window only at a swap: after copies alone it can
    // still be at the old size, and what is painted there lands off its place. A swap first,
    // which shows the last frame the back buffer still holds, makes it look again.
    if (resized && copied_since_swap_) {
        target_.swap();
        copied_since_swap_ = false;
    }
    // Painted whole for a reason other than its damage: the frames after it are likely parts.
    const bool forced = !painted_.kept();
    // After a refused copy the frame is swapped in: the screen shows it whatever the window's size.
    const bool lost = std::exchange(lost_, false);
    last_ = frame;
    damage_ = frame_damage(painted_, batches_, kWholeShare);
    if (damage_.repaint == Repaint::Nothing) {
        // The back buffer and the screen hold this frame already.
        show_ = Show::Nothing;
    } else if (damage_.repaint == Repaint::Part && target_.copy && back_current_ &&
               part_.cut(data, batches_, damage_.rects)) {
        target_.clear(frame.clear, damage_.rects);
        target_.render(part_.data());
        show_ = Show::Rects;
    } else {
        // A part over a back buffer that holds nothing known, or a frame painted whole only for
        // what came with it, is copied whole, so that the next part finds it in the back buffer.
        // A frame that changed most of the window is swapped in.
        const bool copied = target_.copy && !lost && !resized && (forced || damage_.repaint == Repaint::Part);
        damage_ = {Repaint::Whole, {{0, 0, frame.width, frame.height}}};
        target_.clear(frame.clear, {});
        target_.render(data);
        show_ = copied ? Show::Whole : Show::Swap;
    }
    if (show_ != Show::Nothing) back_current_ = show_ != Show::Swap;
    painted_.keep(batches_);
}

Repainter::Shown Repainter::show() {
    std::vector<std::array<int, 4>> rects;
    switch (std::exchange(show_, Show::Nothing)) {
    case Show::Nothing: return Shown::Nothing;
    case Show::Swap:
        target_.swap();
        copied_since_swap_ = false;
        return Shown::Swapped;
    case Show::Rects:
        for (const PixelRect& r : damage_.rects) rects.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
        break;
    case Show::Whole: rects.push_back({0, 0, last_.width, last_.height}); break;
    }
    copied_since_swap_ = true;
    if (target_.copy(last_.width, last_.height, rects)) return Shown::Copied;
    // The back buffer may have been made again at another size: the next frame starts afresh.
    lost_ = true;
    back_current_ = false;
    return Shown::Refused;
}

}  // namespace tavrik
