#include "ui/kit/widgets/overlays.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/kit/gui/response_over.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

bool modal_backdrop(std::string_view id, const Theme& theme, Layer layer, float strength, float top) {
    GuiContext& g = gui();
    const ImVec2 size = g.screen_size();
    auto grid = [](float v) { return std::round(v * 32.0f) / 32.0f; };
    const ImRect screen(0, grid(std::clamp(top, 0.0f, size.y)), grid(size.x), grid(size.y));
    const std::string name = "##" + std::string(id);
    ImGui::SetNextWindowPos(screen.Min);
    ImGui::SetNextWindowSize(screen.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (layer == Layer::Foreground || layer == Layer::Tooltip) ImGui::BringWindowToDisplayFront(window);
    if (layer == Layer::Background) ImGui::BringWindowToDisplayBack(window);
    Response r = interact(screen, make_id(id), Sense::clicks());
    fill(ImGui::GetWindowDrawList(), screen, 0.0f, theme.scrim.scaled(strength));
    ImGui::End();
    ImGui::PopStyleVar(3);
    return r.clicked;
}

void begin_front_window(const char* name, const ImRect& rect, ImGuiWindowFlags extra_flags) {
    ImGui::SetNextWindowPos(rect.Min);
    ImGui::SetNextWindowSize(rect.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav | extra_flags);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

void end_front_window() {
    ImGui::End();
    ImGui::PopStyleVar(2);
}

Response resize_grip(Id id, const Theme& theme, float x, float top, float bottom) {
    ImRect rect(x - 3.0f, top, x + 3.0f, bottom);
    rect.ClipWithFull(region_clip());
    // A grip lies on the edge of regions drawn before it: it is sensed over them.
    Response r = interact_over_children(rect, id, Sense::drags());
    report_widget(r, {.role = AccessRole::Button, .label = "Resize"});
    if (r.hovered || r.dragged) {
        gui().set_cursor(CursorIcon::ResizeHorizontal);
        line(region_painter(), {x - 0.5f, top}, {x - 0.5f, bottom}, 2.0f, theme.accent.scaled(0.6f));
    }
    return r;
}

void drag_ghost(const KitContext& kit, std::string_view layer_id, Icon icon, Color32 tint,
                std::string_view label, ImVec2 pointer) {
    (void)layer_id;  // one tooltip-order layer serves every ghost
    const Theme& t = kit.theme;
    ImDrawList* dl = layer_painter(Layer::Tooltip);
    GalleyPtr text = face_text(kit, label, 13.0f, 550.0f, t.heading, 220.0f);
    const ImRect card(pointer.x + 14.0f, pointer.y + 10.0f, pointer.x + 14.0f + width_of(text) + 42.0f,
                      pointer.y + 38.0f);
    Shadow shadow;
    shadow.offset_y = 6;
    shadow.blur = 18;
    shadow.color = t.shadow.scaled(0.73f);
    paint_shadow(dl, card, CornerRadii::same(9.0f), shadow);
    fill(dl, card, 8.0f, t.raised.opaque());
    outline(dl, card, 8.0f, 1.0f, t.border);
    const float cy = card.GetCenter().y;
    paint_icon(t.icons, dl, icon.number, icon.custom, centred({card.Min.x + 16.0f, cy}, 14, 14), tint,
               kit_icon_size, kit_custom_icon_size);
    draw_text(dl, text, {card.Min.x + 30.0f, cy - height_of(text) / 2}, t.heading);
}

float hint_bubble(const KitContext& kit, std::string_view text, float right_x, float cy) {
    const Theme& t = kit.theme;
    GalleyPtr g = face_text(kit, text, 11.5f, 560.0f, t.text_muted, 180.0f);
    const ImRect bubble(right_x - width_of(g) - 12.0f, cy - 10.0f, right_x, cy + 10.0f);
    ImDrawList* dl = region_painter();
    fill(dl, bubble, 6.0f, t.hover);
    outline(dl, bubble, 6.0f, 1.0f, t.border);
    draw_text(dl, g, {bubble.Min.x + 6.0f, cy - height_of(g) / 2}, t.text_muted);
    return bubble.Min.x;
}

bool held_for(Id id, bool condition, double seconds) {
    GuiContext& g = gui();
    if (!condition) {
        g.memory().remove<double>(id);
        return false;
    }
    const double start = g.memory().get_or_insert<double>(id, g.time());
    const double remaining = seconds - (g.time() - start);
    if (remaining > 0.0) {
        g.request_repaint_after(remaining);
        return false;
    }
    return true;
}

}  // namespace tavrik
