#include "ui/kit/paint/icon.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace tavrik {
namespace {

// Stand-ins for the few icons the kit shows before the appearance layer is installed.
void interim_painter(const IconPack&, ImDrawList* dl, Icon icon, const ImRect& rect, Color32 tint, float, float) {
    const float s = std::min({rect.GetWidth(), rect.GetHeight(), 18.0f});
    const ImVec2 c = rect.GetCenter();
    const ImRect sq(c.x - s / 2, c.y - s / 2, c.x + s / 2, c.y + s / 2);
    const ImU32 col = tint.to_imgui();
    const float w = interim_icon_stroke;
    auto at = [&](float fx, float fy) { return ImVec2(sq.Min.x + fx * s, sq.Min.y + fy * s); };
    switch (icon.number) {
    case icon_plus:
        dl->AddLine(at(0.2f, 0.5f), at(0.8f, 0.5f), col, w);
        dl->AddLine(at(0.5f, 0.2f), at(0.5f, 0.8f), col, w);
        break;
    case icon_minus:
        dl->AddLine(at(0.2f, 0.5f), at(0.8f, 0.5f), col, w);
        break;
    case icon_chevron_right: {
        ImVec2 pts[] = {at(0.38f, 0.22f), at(0.66f, 0.5f), at(0.38f, 0.78f)};
        dl->AddPolyline(pts, 3, col, ImDrawFlags_None, w);
        break;
    }
    case icon_chevron_down: {
        ImVec2 pts[] = {at(0.22f, 0.38f), at(0.5f, 0.66f), at(0.78f, 0.38f)};
        dl->AddPolyline(pts, 3, col, ImDrawFlags_None, w);
        break;
    }
    default:
        dl->AddCircle(c, s * 0.35f, col, 0, w);
        break;
    }
}

std::mutex painter_mutex;
std::shared_ptr<const IconPainter>& painter_slot() {
    static std::shared_ptr<const IconPainter> slot = std::make_shared<const IconPainter>(interim_painter);
    return slot;
}

std::shared_ptr<const IconPainter> current_painter() {
    std::lock_guard lock(painter_mutex);
    return painter_slot();
}

}  // namespace

void set_icon_painter(IconPainter p) {
    std::lock_guard lock(painter_mutex);
    painter_slot() = std::make_shared<const IconPainter>(p ? std::move(p) : IconPainter(interim_painter));
}

ImRect icon_picture_square(const ImRect& rect, float picture_size) {
    const float side = std::max(0.0f, std::min({rect.GetWidth(), rect.GetHeight(), picture_size}));
    const ImVec2 c = rect.GetCenter();
    return ImRect(c.x - side * 0.5f, c.y - side * 0.5f, c.x + side * 0.5f, c.y + side * 0.5f);
}

void paint_icon(const IconPack& pack, ImDrawList* dl, Icon icon, const ImRect& rect, Color32 tint,
                float picture_size, float drawing_size) {
    if (!icon.present() || !dl) return;
    (*current_painter())(pack, dl, icon, rect, tint, picture_size, drawing_size);
}

void paint_icon(const IconPack& pack, ImDrawList* dl, std::int32_t number, std::uint32_t custom,
                const ImRect& rect, Color32 tint, float picture_size, float drawing_size) {
    paint_icon(pack, dl, Icon(number, custom), rect, tint, picture_size, drawing_size);
}

}  // namespace tavrik
