#include "ui/kit/widgets/hover_card_body.h"

#include <algorithm>

#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

ImRect place_text_line(std::string_view text, float size, Color32 colour, float wrap) {
    GalleyPtr g = plain_text(text, size, colour, wrap);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    draw_text(ImGui::GetWindowDrawList(), g, at, colour);
    ImGui::Dummy(g->size());  // takes exactly the text's size and senses nothing
    return ImRect(at, at + g->size());
}

}  // namespace

HoverCardLines hover_card_body(const KitContext& kit, const HoverCardText& text) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float min_width = std::max(text.card_width - 2.0f * text.margin, 0.0f);
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x + min_width);

    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 2.0f));
    HoverCardLines lines;
    lines.title = place_text_line(text.title, 12.5f, kit.theme.text, text.wrap_width + 1.0f);
    if (!text.detail.empty()) lines.detail = place_text_line(text.detail, 11.5f, kit.theme.text_faint, text.wrap_width + 1.0f);
    ImGui::PopStyleVar();
    return lines;
}

}  // namespace tavrik
