#include "ui/kit/paint/frame.h"

namespace tavrik {

void Frame::paint(ImDrawList* dl, const ImRect& rect) const {
    paint_shadow(dl, rect, corner_radii, shadow);
    fill_rect(dl, rect, corner_radii, fill);
    stroke_rect_inside(dl, rect, corner_radii, stroke_width, stroke_color);
}

ImRect Frame::show(const std::function<void()>& content) const {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImDrawListSplitter splitter;
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 1);

    ImVec2 start = ImGui::GetCursorScreenPos();
    ImVec2 outline_min(start.x + outer_margin.left, start.y + outer_margin.top);
    ImGui::SetCursorScreenPos(ImVec2(outline_min.x + inner_margin.left, outline_min.y + inner_margin.top));
    ImGui::BeginGroup();
    if (content) content();
    ImGui::EndGroup();
    ImRect inner(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    inner.Min = ImVec2(outline_min.x + inner_margin.left, outline_min.y + inner_margin.top);
    ImRect outline(outline_min, ImVec2(inner.Max.x + inner_margin.right, inner.Max.y + inner_margin.bottom));

    splitter.SetCurrentChannel(dl, 0);
    paint(dl, outline);
    splitter.Merge(dl);

    // Reserve the whole frame, outer margin included, in the layout.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(outline.Max.x + outer_margin.right - start.x, outline.Max.y + outer_margin.bottom - start.y));
    return outline;
}

}  // namespace tavrik
