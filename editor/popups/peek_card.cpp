#include "editor/popups/peek_card.h"

#include <algorithm>

#include "editor/popups/popup_panel.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

ImVec2 peek_card_origin(ImVec2 size, ImVec2 anchor, const ImRect& screen) {
    float x = std::min(anchor.x - 24.0f, screen.Max.x - 8.0f - size.x);
    x = std::max(x, screen.Min.x + 8.0f);
    const float below = anchor.y + 20.0f;
    const float above = anchor.y - 20.0f - size.y;
    if (below + size.y <= screen.Max.y - 8.0f) return {x, below};
    if (above >= screen.Min.y + 8.0f) return {x, above};
    // Room on neither side: as low as keeps it inside, its top never above the window's.
    return {x, std::max(screen.Min.y + 8.0f, std::min(below, screen.Max.y - 8.0f - size.y))};
}

PeekCardFrame peek_card(Id editor_id, ImVec2 size, ImVec2 anchor, const Theme& theme,
                        const std::function<void(ImDrawList*, ImVec2)>& paint) {
    const ImVec2 screen_size = gui().screen_size();
    const ImRect screen(0.0f, 0.0f, screen_size.x, screen_size.y);
    const ImVec2 origin = peek_card_origin(size, anchor, screen);
    const Id area = id_with(editor_id, "peek");
    char name[32];
    ImGui::SetNextWindowPos(origin);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    ImGui::Begin(floating_area_name(area, name), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    const ImRect rect(origin, ImVec2(origin.x + size.x, origin.y + size.y));
    const Response r = interact(rect, id_with(area, "card"), Sense::clicks());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRectFullScreen();
    paint_shadow(dl, rect, CornerRadii::same(9.0f), card_shadow(theme, 1));
    dl->PopClipRect();
    if (paint) paint(dl, rect.Min);
    ImGui::Dummy(size);
    ImGui::End();
    ImGui::PopStyleVar(3);
    point_when_hovered(r);
    return {rect, r.clicked};
}

}  // namespace tavrik
