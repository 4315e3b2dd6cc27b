#include "ui/kit/widgets/labels.h"

#include <algorithm>
#include <array>

#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/key_caps.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

Id backdrop_solid_id() { return make_id("tavrik-backdrop-solid"); }

void section_title(const KitContext& kit, std::string_view text, float indent) {
    const float w = available_width();
    Response row = allocate_hover(w, 28.0f);
    GalleyPtr g = face_text(kit, text, 11.0f, 600.0f, kit.theme.text_faint, w - indent);
    draw_text(region_painter(), g, {row.rect.Min.x + indent, row.rect.Max.y - 6.0f - height_of(g)},
              kit.theme.text_faint);
}

void inset_divider(const KitContext& kit, float inset) {
    Response row = allocate_hover(available_width(), 9.0f);
    const float y = row.rect.GetCenter().y;
    line(region_painter(), {row.rect.Min.x + inset, y}, {row.rect.Max.x - inset, y}, 1.0f,
         kit.theme.border);
}

void divider_line(const KitContext& kit) {
    Response row = allocate_hover(available_width(), 13.0f);
    const float y = row.rect.GetCenter().y;
    line(region_painter(), {row.rect.Min.x, y}, {row.rect.Max.x, y}, 1.0f, kit.theme.border);
}

void paint_panel(const KitContext& kit, const ImRect& rect) {
    Color32 color = kit.theme.chrome;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const bool background_layer =
        window && window->RootWindow &&
        (window->RootWindow->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus) != 0;
    if (background_layer) {
        if (const auto* solid = gui().memory().get<std::array<float, 5>>(backdrop_solid_id());
            solid && (*solid)[4] < 1.0f)
            color = color.scaled(std::max((*solid)[4], 0.0f));
    }
    ImDrawList* dl = region_painter();
    fill(dl, rect, 9.0f, color);
    outline(dl, rect, 9.0f, 1.0f, kit.theme.border);
}

float outline_tag(const KitContext& kit, std::string_view text, float right_x, float cy,
                  float height) {
    GalleyPtr g = face_text(kit, text, 12.0f, 520.0f, kit.theme.text_muted, 300.0f);
    const ImRect box(right_x - width_of(g) - 24.0f, cy - height / 2, right_x, cy + height / 2);
    ImDrawList* dl = region_painter();
    outline(dl, box, 6.0f, 1.0f, kit.theme.border);
    draw_text(dl, g, {box.Min.x + 12.0f, cy - height_of(g) / 2}, kit.theme.text_muted);
    return box.Min.x;
}

void hint_text(const KitContext& kit, std::string_view text, Color32 color, Icon icon) {
    const float w = available_width();
    GalleyPtr g = plain_text(text, 12.5f, color, icon.present() ? w - 20.0f : w);
    Response row = allocate_hover(w, height_of(g) + 6.0f);
    ImDrawList* dl = region_painter();
    const ImVec2 o = row.rect.Min;
    if (icon.present()) {
        kit_icon(kit.theme, dl, icon, ImRect(o.x, o.y + 4.0f, o.x + 14.0f, o.y + 18.0f), color);
        draw_text(dl, g, {o.x + 20.0f, o.y + 3.0f}, color);
    } else {
        draw_text(dl, g, {o.x, o.y + 3.0f}, color);
    }
}

Response muted_row(const KitContext& kit, std::string_view text) {
    const float w = available_width();
    Response row = allocate_hover(w, 28.0f);
    GalleyPtr g = face_text(kit, text, 12.5f, 450.0f, kit.theme.text_faint, w - 12.0f);
    draw_text(region_painter(), g, {row.rect.Min.x + 6.0f, row.rect.GetCenter().y - height_of(g) / 2},
              kit.theme.text_faint);
    return row;
}

void icon_summary(const KitContext& kit, Icon icon, std::optional<Color32> tint,
                  std::string_view title, std::optional<std::string_view> subtitle) {
    const Theme& t = kit.theme;
    const float w = available_width();
    GalleyPtr head = face_text(kit, title, 14.5f, 640.0f, t.heading, w - 42.0f);
    GalleyPtr sub = subtitle ? face_text(kit, *subtitle, 12.0f, 450.0f, t.text_faint, w - 42.0f) : nullptr;
    const float s = sub ? height_of(sub) + 1.0f : 0.0f;
    const float h = height_of(head) + s + 8.0f;
    Response row = allocate_hover(w, h);
    const ImVec2 o = row.rect.Min;
    ImDrawList* dl = region_painter();
    const ImRect tile(o.x, o.y + (h - 40.0f) / 2, o.x + 32.0f, o.y + (h - 40.0f) / 2 + 32.0f);
    icon_tile(kit, dl, tile, icon, tint);
    const float block = height_of(head) + s;
    const float top = tile.GetCenter().y - block / 2;
    draw_text(dl, head, {o.x + 42.0f, top}, t.heading);
    if (sub) draw_text(dl, sub, {o.x + 42.0f, top + height_of(head) + 1.0f}, t.text_faint);
}

EmptyStateMeasure measure_empty_state(const EmptyState& s, float width) {
    const Theme& t = s.kit.theme;
    const float wrap = std::min(std::max(width - 48.0f, 40.0f), 360.0f);
    EmptyStateMeasure m;
    m.title = face_text(s.kit, s.title, 15.0f, 620.0f, t.heading, wrap);
    if (s.description) {
        TextSpan span{.text = *s.description, .color = t.text_faint, .weight = 450.0f};
        m.description = text_galley(s.kit, std::span<const TextSpan>(&span, 1), unlimited_rows,
                                    12.5f, wrap);
    }
    m.height = height_of(m.title) + (m.description ? height_of(m.description) + 6.0f : 0.0f) +
               58.0f + (s.button_label ? 50.0f : 0.0f);
    return m;
}

bool paint_empty_state(const EmptyState& s, const EmptyStateMeasure& m, float cx, float top) {
    const Theme& t = s.kit.theme;
    ImDrawList* dl = region_painter();
    icon_tile(s.kit, dl, centred({cx, top + 22.0f}, 44, 44), s.icon, s.tint.value_or(t.accent));
    const float title_top = top + 58.0f;
    draw_text(dl, m.title, {cx - width_of(m.title) / 2, title_top}, t.heading);
    float bottom = title_top + height_of(m.title);
    if (m.description) {
        draw_text(dl, m.description, {cx - width_of(m.description) / 2, bottom + 6.0f}, t.text_faint);
        bottom += 6.0f + height_of(m.description);
    }
    if (!s.button_label) return false;
    const float bw =
        width_of(face_text(s.kit, *s.button_label, 13.0f, 600.0f, Color32::placeholder(), 400.0f)) + 28.0f;
    const ImRect button(cx - bw / 2, bottom + 18.0f, cx + bw / 2, bottom + 50.0f);
    return kit_button(s.kit, button, id_with(make_id("empty-state"), s.title), kit_icons::none,
                      *s.button_label, Tone::Plain)
        .clicked;
}

bool empty_state(const EmptyState& s) {
    const float w = available_width();
    EmptyStateMeasure m = measure_empty_state(s, w);
    Response row = allocate_hover(w, m.height + 40.0f);
    return paint_empty_state(s, m, row.rect.GetCenter().x, row.rect.Min.y + 20.0f);
}

bool empty_state_in(const EmptyState& s, const ImRect& rect) {
    EmptyStateMeasure m = measure_empty_state(s, rect.GetWidth());
    return paint_empty_state(s, m, rect.GetCenter().x, rect.GetCenter().y - m.height / 2 - 12.0f);
}

float key_chord_width(const KitContext& kit, std::string_view chord) {
    const auto keys = split_chord(chord);
    if (keys.empty()) return 0.0f;
    float width = 4.0f * static_cast<float>(keys.size() - 1);
    for (std::string_view key : keys)
        width += std::max(
            width_of(face_text(kit, key_label(key), 12.5f, 560.0f, Color32::placeholder(), 180.0f)) + 16.0f,
            26.0f);
    return width;
}

}  // namespace tavrik
