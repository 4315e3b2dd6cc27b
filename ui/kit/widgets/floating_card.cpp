#include "ui/kit/widgets/floating_card.h"

#include <algorithm>

#include "ui/kit/paint/shapes.h"

namespace tavrik {

ImRect floating_card(const FloatingCard& card, const std::function<void()>& content,
                     const std::function<void(ImDrawList*, const ImRect& content)>& behind) {
    ImGui::SetNextWindowPos(card.top_left);
    ImGui::SetNextWindowSize(ImVec2(card.width, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, card.padding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, card.line_gap));
    ImGui::Begin(card.name, nullptr,
                 card.flags | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int first_vertex = dl->VtxBuffer.Size;
    ImDrawListSplitter splitter;
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 1);
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    ImGui::BeginGroup();
    if (content) content();
    ImGui::EndGroup();
    const ImRect laid(top_left, ImVec2(top_left.x + card.width, std::max(ImGui::GetItemRectMax().y, top_left.y)));
    splitter.SetCurrentChannel(dl, 0);
    dl->PushClipRectFullScreen();
    if (behind) behind(dl, laid);
    dl->PopClipRect();
    splitter.Merge(dl);
    fade_painted(dl, first_vertex, card.opacity);
    ImGui::End();
    ImGui::PopStyleVar(3);
    return laid;
}

}  // namespace tavrik
