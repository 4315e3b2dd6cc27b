#include "ui/kit/widgets/placed_panels.h"

#include <algorithm>

#include <fmt/format.h>

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {

namespace {

// Runs content with the region's layout placed at rect.
void in_region(const ImRect& rect, const std::optional<ImRect>& clip, const std::function<void()>& content,
               const std::function<void()>& style_push, const std::function<void()>& style_pop) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const RegionLayout saved = save_layout();
    w->WorkRect = rect;
    w->ContentRegionRect = rect;
    w->DC.Indent.x = rect.Min.x - w->Pos.x;
    w->DC.CursorPos = rect.Min;
    w->DC.CursorStartPos = rect.Min;
    w->DC.CursorPosPrevLine = rect.Min;
    w->DC.CurrLineSize = ImVec2(0, 0);
    w->DC.PrevLineSize = ImVec2(0, 0);
    const ImRect old_clip = w->ClipRect;
    if (clip) {
        ImGui::PushClipRect(clip->Min, clip->Max, false);
    }
    if (style_push) style_push();
    if (content) content();
    if (style_pop) style_pop();
    if (clip) ImGui::PopClipRect();
    w->ClipRect = old_clip;
    restore_layout(saved);
}

void push_kit_style(float gap) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, gap));
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 10.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 12.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarRounding, 5.0f);
    const ImVec4 fg = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrab, ImVec4(fg.x, fg.y, fg.z, 0.6f));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabHovered, ImVec4(fg.x, fg.y, fg.z, 0.7f));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabActive, ImVec4(fg.x, fg.y, fg.z, 1.0f));
}

void pop_kit_style() {
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(4);
}

}  // namespace

void panel_ui(const ImRect& rect, const ImRect& clip, float gap, const std::function<void()>& content) {
    in_region(rect, clip, content, [gap] { push_kit_style(gap); }, pop_kit_style);
}

void scroll_panel(const ImRect& rect, Id id, float gap, const std::function<void()>& content) {
    const ImRect inner(rect.Min.x + 16.0f, rect.Min.y, rect.Max.x - 16.0f, rect.Max.y);
    const ImRect clip(rect.Min.x + 8.0f, rect.Min.y, rect.Max.x - 8.0f, rect.Max.y);
    panel_ui(inner, clip, gap, [&] {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild(id, inner.GetSize(), false, ImGuiWindowFlags_NoBackground);
        ImGui::PopStyleVar();
        ImGuiWindow* child = ImGui::GetCurrentWindow();
        const ImRect child_clip = child->ClipRect;
        ImGui::PushClipRect(ImVec2(clip.Min.x, child_clip.Min.y), ImVec2(clip.Max.x, child_clip.Max.y), false);
        child->ClipRect = ImRect(clip.Min.x, child_clip.Min.y, clip.Max.x, child_clip.Max.y);
        if (content) content();
        ImGui::PopClipRect();
        child->ClipRect = child_clip;
        ImGui::EndChild();
    });
}

bool modal_window(const KitContext& kit, std::string_view id, const Frame& frame, ImVec2 size,
                  const std::function<void()>& content) {
    const bool clicked = modal_backdrop(fmt::format("{}-backdrop", id), kit.theme, Layer::Middle, 0.92f);
    const ImVec2 screen = gui().screen_size();
    const ImVec2 pos(screen.x / 2 - size.x / 2, screen.y / 2 - size.y / 2);
    const std::string name = "##" + std::string(id);
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::GetWindowDrawList()->PushClipRectFullScreen();
    frame.show(content);
    ImGui::GetWindowDrawList()->PopClipRect();
    ImGui::End();
    ImGui::PopStyleVar(2);
    return clicked;
}

void placed_ui(const ImRect& rect, const std::function<void()>& content) {
    in_region(rect, std::nullopt, content, nullptr, nullptr);
}

void two_columns(float gap, float min_width, const std::function<void()>& left, const std::function<void()>& right) {
    const float w = ImGui::GetContentRegionAvail().x;
    if (w < gap + 2.0f * min_width) {
        left();
        right();
        return;
    }
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float column = (w - gap) / 2.0f;
    float left_end = start.y, right_end = start.y;
    // The columns reach far down: each is as tall as what it draws.
    placed_ui(ImRect(start.x, start.y, start.x + column, start.y + 1e5f), [&] {
        left();
        left_end = ImGui::GetCursorScreenPos().y;
    });
    placed_ui(ImRect(start.x + column + gap, start.y, start.x + w, start.y + 1e5f), [&] {
        right();
        right_end = ImGui::GetCursorScreenPos().y;
    });
    ImGui::Dummy(ImVec2(w, std::max(left_end, right_end) - start.y));
}

}  // namespace tavrik
