#include "ui/kit/gui/region.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

struct AreaRect {
    ImRect rect;
};

}  // namespace

ImVec2 child_region(const ImRect& rect, Id id, const RegionOptions& options, const std::function<void()>& body) {
    ImVec2 saved = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(rect.Min);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
    if (!options.scroll_y) flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    if (options.scroll_x) flags |= ImGuiWindowFlags_HorizontalScrollbar;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, options.padding);
    ImGui::BeginChild(static_cast<ImGuiID>(id), rect.GetSize(), false, flags);
    ImGui::PopStyleVar();
    ImGui::BeginGroup();
    if (body) body();
    ImGui::EndGroup();
    ImVec2 content = ImGui::GetItemRectSize();
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(saved);
    return content;
}

void remember_area_rect(Id id, const ImRect& rect) { gui().memory().insert<AreaRect>(id, AreaRect{rect}); }

std::optional<ImRect> area_rect(Id id) {
    if (AreaRect* a = gui().memory().get<AreaRect>(id)) return a->rect;
    return std::nullopt;
}

}  // namespace tavrik
