#include "ui/shell/panels/fixed_row_list.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

VisibleRows visible_rows(std::size_t count, float row_height, float scroll, float view_height) {
    if (count == 0 || row_height <= 0.0f) return {};
    const float top = std::max(scroll, 0.0f);
    const auto first = std::min(count, static_cast<std::size_t>(std::floor(top / row_height)));
    const auto last = std::min(count, static_cast<std::size_t>(std::ceil((top + std::max(view_height, 0.0f)) / row_height)));
    return {first, std::max(first, last)};
}

void fixed_row_list(Id id, const ImRect& rect, std::size_t count, float row_height,
                    const std::function<void(std::size_t, const ImRect&)>& row) {
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::BeginChild(id, rect.GetSize(), false, ImGuiWindowFlags_NoBackground);
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const VisibleRows shown = visible_rows(count, row_height, ImGui::GetScrollY(), rect.GetHeight());
    for (std::size_t i = shown.first; i < shown.last; ++i) {
        const float top = origin.y + static_cast<float>(i) * row_height;
        row(i, ImRect(origin.x, top, origin.x + width, top + row_height));
    }
    // The content's height sets the scroll range.
    ImGui::Dummy(ImVec2(width, static_cast<float>(count) * row_height));
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
}

}  // namespace tavrik
