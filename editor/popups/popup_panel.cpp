#include "editor/popups/popup_panel.h"

#include <cstdio>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/popups/popup_body.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

float align_fraction(PopupPivot::Align a) {
    switch (a) {
        case PopupPivot::Align::Min: return 0.0f;
        case PopupPivot::Align::Center: return 0.5f;
        case PopupPivot::Align::Max: return 1.0f;
    }
    return 0.0f;
}

// Puts `window` right above `parent` in the display order (at the front when nothing is above).
void place_above(ImGuiWindow* window, ImGuiWindow* parent) {
    ImGuiContext& g = *GImGui;
    int at = -1;
    for (int i = 0; i < g.Windows.Size; ++i)
        if (g.Windows[i] == parent) at = i;
    if (at < 0) return;
    for (int i = at + 1; i < g.Windows.Size; ++i) {
        ImGuiWindow* above = g.Windows[i];
        if (above == window || above->ParentWindow) continue;
        ImGui::BringWindowToDisplayBehind(window, above);
        return;
    }
    ImGui::BringWindowToDisplayFront(window);
}

}  // namespace

ImVec2 PopupPivot::fraction() const { return {align_fraction(x), align_fraction(y)}; }

Frame popup_card_frame(const Theme& theme, float margin, float radius) {
    return card_frame(theme, 1, theme.raised, radius, margin);
}

const char* floating_area_name(Id id, char (&buffer)[32]) {
    std::snprintf(buffer, sizeof buffer, "##floating-%08x", id);
    return buffer;
}

bool pressed_outside_rect(const ImRect& rect, const std::optional<ImRect>& exclude) {
    const std::optional<ImVec2> at = pointer_pressed_at();
    if (!at || !ImGui::IsMousePosValid(&*at)) return false;
    if (rect.Contains(*at)) return false;
    return !exclude || !exclude->Contains(*at);
}

PopupResult popup_panel(const PopupOptions& o, const std::function<void()>& content) {
    char name[32];
    const float margin = o.margin;
    ImGui::SetNextWindowPos(o.pos, ImGuiCond_Always, o.pivot.fraction());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin, margin));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::Begin(floating_area_name(o.id, name), nullptr, flags);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (!o.layer_order) {
        ImGui::BringWindowToDisplayFront(window);
    } else if (ImGuiWindow* parent = ImGui::FindWindowByID(o.parent)) {
        place_above(window, parent);
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImDrawListSplitter splitter;
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 1);
    {
        PopupBodySettings body{o.width, o.max_height, o.spacing, o.id};
        popup_body(body, [&] {
            if (o.width) ImGui::Dummy(ImVec2(*o.width, 0.0f));
            if (content) content();
        });
    }
    splitter.SetCurrentChannel(dl, 0);
    const ImRect rect(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
    if (o.theme) {
        dl->PushClipRectFullScreen();
        popup_card_frame(*o.theme, margin, o.radius).paint(dl, rect);
        dl->PopClipRect();
    }
    splitter.Merge(dl);
    ImGui::End();
    ImGui::PopStyleVar(3);

    PopupResult r;
    r.rect = rect;
    r.pressed_outside = pressed_outside_rect(rect, o.exclude);
    r.escape_pressed = key_pressed_any(Key::Escape);
    return r;
}

}  // namespace tavrik
