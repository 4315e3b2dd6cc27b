#pragma once
// Kit rows and buttons that nothing in the window draws; the widget tests still exercise them.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/basics/kit_text.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/setting_rows.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

inline std::pair<Response, ImRect> chevron_row(const KitContext& kit, Id id, Icon icon,
                                        std::string_view title,
                                        std::optional<std::string_view> description,
                                        float value_width) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    // A channel under the row, so the hover fill lands beneath the row's own painting.
    ImDrawListSplitter splitter;
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 1);
    const float w = available_width();
    const ImRect c = setting_row(kit, icon, title, description, value_width + 26.0f);
    const ImRect whole(c.Max.x - w, c.Min.y, c.Max.x, c.Max.y);
    Response r = interact(whole, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = std::string(title)});
    const float cy = c.GetCenter().y;
    kit_icon(t, dl, kit_icons::chevron_right, centred({c.Max.x - 8.0f, cy}, 12, 12),
             r.hovered ? t.text_muted : t.text_faint);
    if (r.hovered) {
        splitter.SetCurrentChannel(dl, 0);
        fill(dl, ImRect(whole.Min.x - 8.0f, whole.Min.y + 1.0f, whole.Max.x + 8.0f, whole.Max.y - 1.0f),
             9.0f, t.hover.scaled(0.45f));
        gui().set_cursor(CursorIcon::PointingHand);
    }
    splitter.Merge(dl);
    return {r, ImRect(c.Min.x, c.Min.y, c.Max.x - 26.0f, c.Max.y)};
}

inline bool simple_item_row(const KitContext& kit, Icon icon, std::string_view title) {
    ItemRow row{.icon = icon, .title = title, .chips = {}, .detail = std::nullopt,
                .icon_tint = kit.theme.text_muted, .clickable = true};
    return item_row(kit, row).clicked;
}

inline float item_rows_height(const KitContext& kit, std::span<const ItemRow> rows, float width) {
    float total = 8.0f;
    const float wrap = std::max(width - 56.0f, 60.0f);
    for (const ItemRow& row : rows) {
        const float title_h = height_of(plain_text(row.title, 13.0f, kit.theme.text, wrap));
        const float chips = row.chips.empty() ? 0.0f : layout_chips(kit, row.chips, wrap).height + 8.0f;
        total += std::max(title_h + chips + 20.0f, 40.0f);
    }
    return total;
}

inline void menu_text_row(const KitContext& kit, std::string_view text, bool marked, float indent) {
    const Theme& t = kit.theme;
    const float w = available_width();
    Response r = allocate(w, 26.0f, region_id(text), Sense::hover());
    report_widget(r, {.role = AccessRole::Label, .label = std::string(text)});
    GalleyPtr g = face_text(kit, text, 12.5f, 500.0f, t.text_muted, std::max(w - indent - 10.0f, 20.0f));
    const ImVec2 at(r.rect.Min.x + indent, r.rect.GetCenter().y - height_of(g) / 2);
    ImDrawList* dl = region_painter();
    draw_text(dl, g, at, t.text_muted);
    if (!marked) return;
    const int n = static_cast<int>(std::trunc(width_of(g) / 2.5f));
    const float bottom = at.y + height_of(g);
    std::vector<ImVec2> zigzag;
    for (int i = 0; i <= n; ++i)
        zigzag.emplace_back(at.x + 2.5f * static_cast<float>(i), bottom + (i % 2 == 0 ? 1.2f : -1.2f));
    if (zigzag.size() >= 2)
        dl->AddPolyline(zigzag.data(), static_cast<int>(zigzag.size()), t.danger.to_imgui(),
                        ImDrawFlags_None, 1.2f);
}

inline Response pill_button(const KitContext& kit, const ImRect& rect, Id id, std::string_view label) {
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = std::string(label)});
    point_when_hovered(r);
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    fill(dl, rect, std::min(255.0f, std::floor(rect.GetHeight() / 2.0f)),
         r.hovered ? t.accent.scaled(0.3f) : t.accent_soft);
    GalleyPtr text = face_text(kit, label, 13.5f, 600.0f, t.accent, rect.GetWidth());
    const ImVec2 c = rect.GetCenter();
    draw_text(dl, text, {c.x - width_of(text) / 2, c.y - height_of(text) / 2}, t.accent);
    return r;
}

}  // namespace tavrik
