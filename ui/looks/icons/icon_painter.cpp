#include "ui/looks/icons/icon_painter.h"

#include <mutex>

#include "ui/looks/icons/icon_drawings.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {
namespace {

IconMotionSource still_motion() {
    IconMotionSource s;
    s.animation_frame = [](std::uint32_t, const ImRect&, std::size_t count, double, bool loop) -> std::size_t {
        return loop || count == 0 ? 0 : count - 1;
    };
    s.motion_clock = [](std::uint32_t, bool) { return 0.0; };
    return s;
}

std::mutex motion_mutex;
IconMotionSource& motion_slot() {
    static IconMotionSource source = still_motion();
    return source;
}

IconMotionSource motion() {
    std::lock_guard lock(motion_mutex);
    return motion_slot();
}

void draw_picture(ImDrawList* dl, const IconTexture& texture, bool tinted, const ImRect& square, Color32 tint) {
    const Color32 colour = tinted ? tint : Color32{tint.a, tint.a, tint.a, tint.a};
    dl->AddImage(texture.id(), square.Min, square.Max, ImVec2(0, 0), ImVec2(1, 1), colour.to_imgui());
}

}  // namespace

void set_icon_motion_source(IconMotionSource source) {
    IconMotionSource fallback = still_motion();
    if (!source.animation_frame) source.animation_frame = fallback.animation_frame;
    if (!source.motion_clock) source.motion_clock = fallback.motion_clock;
    std::lock_guard lock(motion_mutex);
    motion_slot() = std::move(source);
}

void paint_icon_now(const IconPack& pack, ImDrawList* dl, Icon icon, const ImRect& rect, Color32 tint,
                    float picture_size, float drawing_size) {
    if (!icon.present() || !dl) return;
    const ImRect square = icon_picture_square(rect, picture_size);
    if (!pack.pictures.empty()) {
        if (auto it = pack.pictures.find(icon); it != pack.pictures.end() && it->second.texture) {
            draw_picture(dl, *it->second.texture, it->second.tint, square, tint);
            return;
        }
    }
    if (!icon.is_named()) {
        draw_builtin_icon(icon, dl, rect, tint);
        return;
    }
    const std::uint32_t index = icon.custom;
    const IconMotionSource clock = motion();
    const auto pick = [&](std::size_t count, double seconds, bool loop) {
        return clock.animation_frame(index, square, count, seconds, loop);
    };
    if (auto picture = custom_icon_texture(index, pick)) {
        draw_picture(dl, *picture->texture, picture->tint, square, tint);
        return;
    }
    if (auto drawing = custom_icon_drawing(index)) {
        const ImRect drawing_square = icon_picture_square(rect, drawing_size);
        double seconds = 0.0;
        if (drawing->has_motion()) {
            ImRect near = drawing_square;
            near.Expand(4.0f);
            const ImVec2 pointer = ImGui::GetCurrentContext() ? ImGui::GetIO().MousePos : ImVec2(-FLT_MAX, -FLT_MAX);
            const bool over = pointer.x >= near.Min.x && pointer.x <= near.Max.x && pointer.y >= near.Min.y &&
                              pointer.y <= near.Max.y;
            seconds = clock.motion_clock(index, over);
        }
        drawing->paint(dl, drawing_square, tint, seconds);
        return;
    }
    draw_builtin_icon(icon, dl, rect, tint);
}

void install_icon_painter() { set_icon_painter(paint_icon_now); }

}  // namespace tavrik
