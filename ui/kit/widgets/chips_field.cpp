#include "ui/kit/widgets/chips_field.h"

#include <algorithm>

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

float chip_width(const Chip& chip, float label_width, float detail_width, float label_limit) {
    const float left = chip.icon.present() ? 26.0f : 10.0f;
    const float right = chip.removable ? 26.0f : 10.0f;
    const float detail = chip.detail ? std::min(detail_width, 60.0f) + 5.0f : 0.0f;
    return left + std::min(label_width, label_limit) + detail + right;
}

ChipsResponse chips_field(const KitContext& kit, Id id, std::span<const Chip> chips, float inset) {
    ChipsResponse out;
    if (chips.empty()) return out;
    const Theme& t = kit.theme;
    const float a = available_width();
    const float row_w = a - 2.0f * inset;
    const float limit = std::max(row_w - 40.0f, 0.0f);
    std::vector<float> widths;
    widths.reserve(chips.size());
    for (const Chip& c : chips)
        widths.push_back(chip_width(c, text_width(kit, c.label, 12.5f, 500.0f),
                                    c.detail ? text_width(kit, *c.detail, 11.0f, 500.0f) : 0.0f, limit));
    const std::vector<std::size_t> rows = flow_rows(widths, row_w, 6.0f);
    ImDrawList* dl = region_painter();
    std::size_t i = 0;
    while (i < chips.size()) {
        const std::size_t row = rows[i];
        const ImRect band = allocate_rect(a, 28.0f);
        const bool visible = !ImGui::GetCurrentWindow()->SkipItems &&
                             ImGui::IsRectVisible(band.Min, band.Max);
        float x = band.Min.x + inset;
        for (; i < chips.size() && rows[i] == row; ++i) {
            const Chip& c = chips[i];
            const ImRect rect(x, band.Min.y + 2.0f, x + widths[i], band.Min.y + 26.0f);
            x = rect.Max.x + 6.0f;
            if (!visible) continue;
            const float cy = rect.GetCenter().y;
            if (c.removable) ImGui::SetNextItemAllowOverlap();
            Response r = interact(rect, id_with(id, static_cast<std::uint64_t>(i)), Sense::clicks());
            report_widget(r, {.role = AccessRole::Button, .label = c.label});
            Color32 bg, ink;
            if (!c.plain) {
                bg = r.hovered && !c.removable ? t.accent_soft : t.tag_bg;
                ink = t.tag;
            } else {
                const bool lit = r.hovered && !c.removable;
                bg = lit ? t.active : t.hover;
                ink = lit ? t.heading : t.text_muted;
            }
            fill(dl, rect, 12.0f, bg);
            float text_x = rect.Min.x + 10.0f;
            if (c.icon.present()) {
                kit_icon(t, dl, c.icon, ImRect(rect.Min.x + 10.0f, cy - 6.0f, rect.Min.x + 22.0f, cy + 6.0f), ink);
                text_x = rect.Min.x + 26.0f;
            }
            GalleyPtr label = face_text(kit, c.label, 12.5f, 500.0f, ink, limit);
            draw_text(dl, label, {text_x, cy - height_of(label) / 2}, ink);
            if (c.detail) {
                GalleyPtr detail = face_text(kit, *c.detail, 11.0f, 500.0f, t.text_faint, 60.0f);
                draw_text(dl, detail, {text_x + width_of(label) + 5.0f, cy - height_of(detail) / 2},
                          t.text_faint);
            }
            if (c.removable) {
                const ImRect remove(rect.Max.x - 3.0f - 18.0f, cy - 9.0f, rect.Max.x - 3.0f, cy + 9.0f);
                const Id remove_id = id_with(id_with(id, "remove"), static_cast<std::uint64_t>(i));
                if (icon_button(t, remove, remove_id, kit_icons::close).clicked) out.removed = i;
            } else if (r.clicked) {
                out.clicked = i;
            }
            if (r.secondary_clicked) {
                const auto p = pointer_position();
                out.menu = ChipMenu{i, p ? *p : ImVec2(rect.Min.x, rect.Max.y)};
            }
        }
    }
    return out;
}

}  // namespace tavrik
