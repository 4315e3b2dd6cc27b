#include "ui/kit/basics/raised.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/basics/row_name.h"

namespace tavrik {

Shadow card_shadow(const Theme& theme, std::uint8_t level) {
    switch (level) {
    case 0: return Shadow{0, 6, 18, 0, theme.shadow.scaled(0.73f)};
    case 1: return Shadow{0, 10, 28, 0, theme.shadow.scaled(0.87f)};
    default: return Shadow{0, 16, 48, 0, theme.shadow};
    }
}

void paint_card(const Theme& theme, ImDrawList* painter, const ImRect& rect, float radius, Color32 fill,
                std::uint8_t level) {
    const CornerRadii radii = CornerRadii::same(radius);
    paint_shadow(painter, rect, radii, card_shadow(theme, level));
    fill_rect(painter, rect, radii, fill.opaque());
    stroke_rect_inside(painter, rect, radii, 1.0f, theme.border);
}

Frame card_frame_corners(const Theme& theme, std::uint8_t level, Color32 fill, CornerRadii radii, float margin) {
    Frame f;
    f.inner_margin = Margin::same(margin);
    f.outer_margin = Margin::same(0.0f);
    f.fill = fill.opaque();
    f.stroke_width = 1.0f;
    f.stroke_color = theme.border;
    f.corner_radii = radii;
    f.shadow = card_shadow(theme, level);
    return f;
}

Frame card_frame(const Theme& theme, std::uint8_t level, Color32 fill, float radius, float margin) {
    return card_frame_corners(theme, level, fill, CornerRadii::same(radius), margin);
}

void paint_soft_shadow(ImDrawList* painter, const ImRect& rect, Color32 color, float radius) {
    const float h = rect.GetHeight();
    if (h <= 0.0f) return;
    const float r = radius;
    TriangleMesh mesh;
    constexpr int rows = 25;
    for (int i = 0; i < rows; ++i) {
        float t = h * static_cast<float>(i) / 24.0f;
        float d = t < r ? r - std::sqrt(std::max(0.0f, r * r - (r - t) * (r - t))) : 0.0f;
        float fade = 1.0f - t / h;
        Color32 c = color.scaled(0.22f * fade * fade);
        mesh.vertex(ImVec2(rect.Min.x + d + 1.0f, rect.Min.y + t + 1.0f), c);
        mesh.vertex(ImVec2(rect.Max.x - d - 1.0f, rect.Min.y + t + 1.0f), c);
        if (i > 0) {
            auto left = static_cast<std::uint32_t>(2 * i), right = left + 1;
            auto left_above = left - 2, right_above = left - 1;
            mesh.triangle(left_above, right_above, left);
            mesh.triangle(right_above, right, left);
        }
    }
    paint_mesh(painter, mesh);
}

float icon_tile_radius(float width) { return std::min(255.0f, std::round(0.27f * width)); }

void icon_tile(const KitContext& kit, ImDrawList* painter, const ImRect& rect, Icon icon,
               std::optional<Color32> tint) {
    const Theme& t = kit.theme;
    Color32 fill = tint ? tint->scaled(0.18f) : t.hover;
    Color32 ink = tint ? *tint : t.text_muted;
    fill_rect(painter, rect, CornerRadii::same(icon_tile_radius(rect.GetWidth())), fill);
    ImVec2 c = rect.GetCenter();
    ImVec2 half(rect.GetWidth() * 0.25f, rect.GetHeight() * 0.25f);
    paint_icon(t.icons, painter, icon.number, icon.custom, ImRect(c - half, c + half), ink, kit_icon_size,
               kit_custom_icon_size);
}

Response icon_button(const Theme& theme, const ImRect& rect, Id id, Icon icon) {
    Response r = interact(rect, id, Sense::clicks());
    if (AccessNode* node = gui().access_tree().node(id, AccessRole::Button)) {
        node->rect = {rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y};
        node->actions |= AccessActionClick | AccessActionFocus;
        node->focused = r.has_focus;
    }
    row_name_for(r);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (r.hovered) {
        gui().set_cursor(CursorIcon::PointingHand);
        fill_rect(dl, rect, CornerRadii::same(6.0f), theme.hover);
    }
    paint_icon(theme.icons, dl, icon.number, icon.custom, rect, r.hovered ? theme.text : theme.text_muted,
               kit_icon_size, kit_custom_icon_size);
    return r;
}

}  // namespace tavrik
