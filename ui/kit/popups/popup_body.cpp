#include "ui/kit/popups/popup_body.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/gui_context.h"

namespace tavrik {

PopupBodyScope::PopupBodyScope(const PopupBodySettings& s)
    : scroll_id_(id_with(s.popup, "scroll")) {
    if (s.width) {
        ImGui::PushItemWidth(*s.width);
        width_ = true;
    }
    if (!s.max_height) {
        // The width counts as content, so a popup that sizes itself to its content takes it: rows
        // that fill the width they're given would otherwise leave it as narrow as its margins.
        if (s.width) {
            ImGuiWindow* window = ImGui::GetCurrentWindow();
            window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x + *s.width);
        }
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, s.row_spacing));
        return;
    }
    // At least 64 points wide; exactly the maximum height while the content overflows, else as
    // tall as the content measured last frame.
    const float width = std::max(s.width.value_or(ImGui::GetContentRegionAvail().x), 64.0f);
    float height = *s.max_height;
    if (const float* content = gui().memory().get<float>(id_with(scroll_id_, "content")))
        height = std::clamp(*content, 1.0f, *s.max_height);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild(static_cast<ImGuiID>(scroll_id_), ImVec2(width, height), false,
                      ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    // The spacing holds between the body's rows, not after the scroll area.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, s.row_spacing));
    scrolled_ = true;
}

PopupBodyScope::~PopupBodyScope() {
    ImGui::PopStyleVar();
    if (scrolled_) {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        const float content = w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y;
        gui().memory().insert<float>(id_with(scroll_id_, "content"), content);
        ImGui::EndChild();
    }
    if (width_) ImGui::PopItemWidth();
}

}  // namespace tavrik
