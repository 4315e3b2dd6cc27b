#include "ui/kit/theme/theme_visuals.h"

#include <imgui.h>

namespace tavrik {
namespace {

ImVec4 vec(Color32 c) { return ImGui::ColorConvertU32ToFloat4(c.to_imgui()); }

}  // namespace

Color32 opaque_fill(Color32 colour) {
    if (colour.a == 0) return {colour.r, colour.g, colour.b, 255};
    Color straight = colour.to_straight();
    return {straight.r, straight.g, straight.b, 255};
}

void apply_theme_visuals(const Theme& theme, ImGuiStyle& style) {
    style = ImGuiStyle();
    if (theme.dark)
        ImGui::StyleColorsDark(&style);
    else
        ImGui::StyleColorsLight(&style);
    ImVec4* c = style.Colors;
    const ImVec4 clear(0, 0, 0, 0);

    c[ImGuiCol_Text] = vec(theme.text);
    c[ImGuiCol_TextDisabled] = vec(theme.text_faint);

    // Controls: corner radius 6; at rest transparent, hovered and pressed `active`.
    style.FrameRounding = 6.0f;
    style.GrabRounding = 6.0f;
    style.TabRounding = 6.0f;
    style.ScrollbarRounding = 6.0f;
    style.FrameBorderSize = 0.0f;
    for (ImGuiCol rest : {ImGuiCol_Button, ImGuiCol_Header, ImGuiCol_Tab}) c[rest] = clear;
    for (ImGuiCol lit : {ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive, ImGuiCol_HeaderHovered,
                         ImGuiCol_HeaderActive, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive,
                         ImGuiCol_TabHovered, ImGuiCol_TabActive, ImGuiCol_ScrollbarGrabHovered,
                         ImGuiCol_ScrollbarGrabActive})
        c[lit] = vec(theme.active);
    c[ImGuiCol_Separator] = vec(theme.border);
    c[ImGuiCol_SeparatorHovered] = vec(theme.border);
    c[ImGuiCol_SeparatorActive] = vec(theme.border);
    c[ImGuiCol_CheckMark] = vec(theme.text);
    c[ImGuiCol_SliderGrab] = vec(theme.text);
    c[ImGuiCol_SliderGrabActive] = vec(theme.text);

    // Windows and popups: opaque `raised`, a 1-wide `border` outline, radius 9.
    const ImVec4 window_fill = vec(opaque_fill(theme.raised));
    c[ImGuiCol_WindowBg] = window_fill;
    c[ImGuiCol_PopupBg] = window_fill;
    c[ImGuiCol_Border] = vec(theme.border);
    c[ImGuiCol_BorderShadow] = clear;
    style.WindowRounding = 9.0f;
    style.PopupRounding = 9.0f;
    style.ChildRounding = 9.0f;
    style.WindowBorderSize = 1.0f;
    style.PopupBorderSize = 1.0f;

    // Panels `bg`; the deepest background (text fields, scroll bars) `raised`.
    c[ImGuiCol_MenuBarBg] = vec(theme.bg);
    c[ImGuiCol_TitleBg] = vec(theme.bg);
    c[ImGuiCol_TitleBgActive] = vec(theme.bg);
    c[ImGuiCol_TitleBgCollapsed] = vec(theme.bg);
    c[ImGuiCol_FrameBg] = vec(theme.raised);
    c[ImGuiCol_ScrollbarBg] = vec(theme.raised);
    c[ImGuiCol_TextSelectedBg] = vec(theme.selection);
    c[ImGuiCol_NavHighlight] = vec(theme.heading);
    c[ImGuiCol_ModalWindowDimBg] = vec(theme.scrim);

    style.ItemSpacing = ImVec2(6.0f, 4.0f);
    style.FramePadding = ImVec2(10.0f, 5.0f);
    style.WindowPadding = ImVec2(6.0f, 6.0f);
}

}  // namespace tavrik
