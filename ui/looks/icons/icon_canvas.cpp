#include "ui/looks/icons/icon_canvas.h"

#include <cmath>
#include <vector>

#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

constexpr float two_pi = 6.28318530718f;

int circle_segments(float radius, float ppp) {
    return std::clamp(static_cast<int>(std::ceil(radius * ppp * 2.4f)), 12, 96);
}

}  // namespace

DrawListCanvas::DrawListCanvas(ImDrawList* dl) : dl_(dl) {
    if (GuiContext* g = gui_if_any()) ppp_ = g->pixels_per_point();
}

void DrawListCanvas::line(ImVec2 from, ImVec2 to, float width, Color32 color) {
    if (color.a == 0 || width <= 0.0f) return;
    dl_->PathLineTo(from);
    dl_->PathLineTo(to);
    dl_->PathStroke(color.to_imgui(), ImDrawFlags_None, width);
}

void DrawListCanvas::path(std::span<const ImVec2> points, bool closed, float width, Color32 stroke,
                          Color32 fill) {
    if (points.size() < 2) return;
    if (fill.a != 0 && points.size() >= 3)
        dl_->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), fill.to_imgui());
    if (stroke.a != 0 && width > 0.0f)
        dl_->AddPolyline(points.data(), static_cast<int>(points.size()), stroke.to_imgui(),
                         closed ? ImDrawFlags_Closed : ImDrawFlags_None, width);
}

void DrawListCanvas::ring(ImVec2 centre, float radius, float width, Color32 color) {
    if (color.a == 0 || width <= 0.0f || radius <= 0.0f) return;
    const int n = circle_segments(radius, ppp_);
    dl_->PathArcTo(centre, radius, 0.0f, two_pi * (n - 1) / n, n - 1);
    dl_->PathStroke(color.to_imgui(), ImDrawFlags_Closed, width);
}

void DrawListCanvas::dot(ImVec2 centre, float radius, Color32 color) {
    if (color.a == 0 || radius <= 0.0f) return;
    const int n = circle_segments(radius, ppp_);
    dl_->PathArcTo(centre, radius, 0.0f, two_pi * (n - 1) / n, n - 1);
    dl_->PathFillConvex(color.to_imgui());
}

void DrawListCanvas::box(const ImRect& rect, CornerRadii radii, float width, Color32 color) {
    if (color.a == 0 || width <= 0.0f) return;
    std::vector<ImVec2> outline = rounded_rect_path(rect, radii);
    dl_->AddPolyline(outline.data(), static_cast<int>(outline.size()), color.to_imgui(), ImDrawFlags_Closed,
                     width);
}

void DrawListCanvas::bar(const ImRect& rect, CornerRadii radii, Color32 color) {
    if (color.a == 0) return;
    fill_rect(dl_, rect, radii, color);
}

void DrawListCanvas::fan(ImVec2 centre, std::span<const ImVec2> rim, Color32 color) {
    if (color.a == 0 || rim.size() < 2) return;
    const ImU32 col = color.to_imgui();
    const ImVec2 uv = dl_->_Data->TexUvWhitePixel;
    const int n = static_cast<int>(rim.size());
    dl_->PrimReserve(n * 3, n + 1);
    const auto base = static_cast<ImDrawIdx>(dl_->_VtxCurrentIdx);
    dl_->PrimWriteVtx(centre, uv, col);
    for (const ImVec2& p : rim) dl_->PrimWriteVtx(p, uv, col);
    for (int i = 0; i < n; ++i) {
        dl_->PrimWriteIdx(base);
        dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
        dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + (i + 1) % n));
    }
}

void DrawListCanvas::glyphs(std::string_view text, float size, ImVec2 centre, Color32 color) {
    if (color.a == 0 || size <= 0.0f || text.empty()) return;
    ImFont* font = nullptr;
    if (GuiContext* g = gui_if_any(); g && g->fonts) font = g->fonts->resolve(family_proportional, 400.0f, size * ppp_).font;
    if (!font) font = ImGui::GetFont();
    if (!font) return;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
    dl_->AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), color.to_imgui(), begin,
                 end);
}

}  // namespace tavrik
