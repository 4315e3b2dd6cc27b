#include "ui/paint/icon.h"

#include <algorithm>
#include <utility>

namespace tavrik {
namespace {

void default_painter(const IconLook& look, ImDrawList* dl, std::int32_t number, std::uint32_t,
                     const ImRect& sq, Color32 tint) {
    ImU32 col = tint.to_imgui();
    float s = sq.GetWidth();
    float w = look.stroke_width;
    ImVec2 c = sq.GetCenter();
    auto at = [&](float fx, float fy) { return ImVec2(sq.Min.x + fx * s, sq.Min.y + fy * s); };
    switch (number) {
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
    case icon_alert:
        dl->AddTriangle(at(0.5f, 0.12f), at(0.9f, 0.85f), at(0.1f, 0.85f), col, w);
        dl->AddLine(at(0.5f, 0.38f), at(0.5f, 0.6f), col, w);
        dl->AddCircleFilled(at(0.5f, 0.72f), w * 0.7f, col);
        break;
    default:
        dl->AddCircle(c, s * 0.35f, col, 0, w);
        break;
    }
}

IconPainter& painter() {
    static IconPainter p = default_painter;
    return p;
}

}  // namespace

void set_icon_painter(IconPainter p) { painter() = p ? std::move(p) : IconPainter(default_painter); }

void paint_icon(const IconLook& look, ImDrawList* dl, std::int32_t number, std::uint32_t custom,
                const ImRect& box, Color32 tint, float builtin_max, float custom_max) {
    if (number < 0) return;
    float limit = number == icon_custom ? custom_max : builtin_max;
    float side = std::max(0.0f, std::min({box.GetWidth(), box.GetHeight(), limit}));
    ImVec2 c = box.GetCenter();
    ImRect square(c.x - side * 0.5f, c.y - side * 0.5f, c.x + side * 0.5f, c.y + side * 0.5f);
    painter()(look, dl, number, custom, square, tint);
}

}  // namespace tavrik
