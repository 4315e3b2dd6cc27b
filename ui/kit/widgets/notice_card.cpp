#include "ui/kit/widgets/notice_card.h"

#include <algorithm>

#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

CardResponse closable_card(const ClosableCard& c) {
    const Theme& t = c.kit.theme;
    const float text_w = c.width - 84.0f;
    GalleyPtr title = c.title ? face_text(c.kit, *c.title, 13.0f, 620.0f, t.heading, text_w) : nullptr;
    GalleyPtr body = plain_text(c.body, 12.5f, t.text, text_w);
    std::vector<float> widths;
    for (const auto& label : c.actions) {
        const float w = width_of(face_text(c.kit, label, 13.0f, 600.0f, Color32::placeholder(), 400.0f));
        widths.push_back(std::max(std::min(w + 28.0f, text_w), 72.0f));
    }
    const ActionPlacement rows = place_actions(widths, text_w);
    const float top_block = title ? height_of(title) + 3.0f + 14.0f : 14.0f;
    const float height = std::max(rows.height + top_block + height_of(body) + 14.0f, 48.0f);

    // Sensed after the buttons on it, so they keep their own hover and clicks.
    const ImRect rect = allocate_rect(c.width, height);
    CardResponse out;
    out.rect = rect;
    out.pointer_over = ImGui::IsMouseHoveringRect(rect.Min, rect.Max) &&
                       ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    ImDrawList* dl = region_painter();
    paint_card(t, dl, rect, 9.0f, t.raised, 0);
    if (c.accent) {
        fill(dl, ImRect(rect.Min.x + 1.0f, rect.Min.y + 8.0f, rect.Min.x + 4.0f, rect.Max.y - 8.0f), 6.0f,
             c.accent->scaled(0.12f));
        fill(dl, ImRect(rect.Min.x + 1.0f, rect.Min.y + 8.0f, rect.Min.x + 3.5f, rect.Max.y - 8.0f), 1.0f,
             *c.accent);
    }
    icon_tile(c.kit, dl, ImRect(rect.Min.x + 14.0f, rect.Min.y + 14.0f, rect.Min.x + 40.0f, rect.Min.y + 40.0f),
              c.icon, c.icon_tint);
    const float x = rect.Min.x + 48.0f;
    float y = rect.Min.y + 14.0f;
    if (title) {
        draw_text(dl, title, {x, y}, t.heading);
        y += height_of(title) + 3.0f;
    }
    draw_text(dl, body, {x, y}, t.text);
    const float actions_top = y + height_of(body) + 8.0f;
    for (std::size_t i = 0; i < c.actions.size(); ++i) {
        const float bx = x + rows.x[i];
        const float by = actions_top + 36.0f * static_cast<float>(rows.row[i]);
        const Id aid = id_with(id_with(c.id, "action"), static_cast<std::uint64_t>(i));
        if (kit_button(c.kit, ImRect(bx, by, bx + widths[i], by + 28.0f), aid, kit_icons::none,
                       c.actions[i], Tone::Plain)
                .clicked)
            out.action = i;
    }
    if (c.corner_note) {
        GalleyPtr note = face_text(c.kit, *c.corner_note, 11.0f, 480.0f, t.text_faint, 120.0f);
        draw_text(dl, note, {rect.Max.x - 38.0f - width_of(note), rect.Min.y + 16.0f}, t.text_faint);
    }
    if (!c.close_on_hover || out.pointer_over) {
        const ImRect close(rect.Max.x - 34.0f, rect.Min.y + 14.0f, rect.Max.x - 14.0f, rect.Min.y + 34.0f);
        if (icon_button(t, close, id_with(c.id, "close"), kit_icons::close).clicked) out.dismissed = true;
    }
    Response r = interact(rect, c.id, c.clickable ? Sense::clicks() : Sense::hover());
    if (c.clickable && r.clicked && !out.action) out.dismissed = true;
    return out;
}

}  // namespace tavrik
