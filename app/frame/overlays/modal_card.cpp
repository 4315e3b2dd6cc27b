#include "app/frame/overlays/modal_card.h"

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

ImRect begin_modal_card(const std::string& window_id, const Theme& theme, float width, float height) {
    const ImVec2 screen = gui().screen_size();
    const ImRect card((screen.x - width) / 2, (screen.y - height) / 2, (screen.x + width) / 2, (screen.y + height) / 2);
    ImGui::SetNextWindowPos(card.Min);
    ImGui::SetNextWindowSize(card.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(window_id.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    fill(ImGui::GetWindowDrawList(), card, 14.0f, theme.bg);
    return card;
}

void end_modal_card() {
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace tavrik
