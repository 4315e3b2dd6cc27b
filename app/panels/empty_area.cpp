#include "app/panels/empty_area.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/process/record/app.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/looks/onboarding/welcome_stage.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/widgets/key_caps.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

ImRect rect_of(const AreaBox& box) { return ImRect(box.x, box.y, box.x + box.width, box.y + box.height); }

}  // namespace

std::pair<double, double> empty_row_progress(double seconds, std::size_t row) {
    const double t = seconds - 4.45 - 0.07 * static_cast<double>(row);
    const double p = std::clamp(2.0 * t, 0.0, 1.0);
    const double e = 1.0 - std::pow(1.0 - p, 3.0);
    return {p, e};
}

EmptyAreaLayout empty_area_layout(const AreaBox& area, double seconds) {
    EmptyAreaLayout out;
    const float size = std::clamp(0.42f * area.width, 220.0f, 380.0f);
    const float centre_x = area.x + area.width / 2.0f;
    const float centre_y = area.y + area.height / 2.0f - 64.0f;
    out.greeting = {centre_x - size / 2.0f, centre_y - 0.42f * size / 2.0f, size, 0.42f * size};
    out.wants_repaint = seconds < 5.23;
    const float first_top = out.greeting.y + out.greeting.height + 34.0f;
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        const auto [p, e] = empty_row_progress(seconds, i);
        EmptyRowLayout& row = out.rows[i];
        const float top = first_top + 36.0f * static_cast<float>(i) + static_cast<float>((1.0 - e) * 10.0);
        row.box = {centre_x - 150.0f, top, 300.0f, 34.0f};
        row.opacity = p > 0.0 ? static_cast<float>(e) : 0.0f;
        row.clickable = p > 0.0 && e > 0.5;
    }
    return out;
}

bool empty_state_row(const KitContext& kit, const ImRect& rect, std::size_t index, const EmptyStateRow& row,
                     float opacity, const std::optional<std::string>& shortcut) {
    const float alpha = std::clamp(opacity, 0.0f, 1.0f);
    const Theme& t = kit.theme;
    const Id id = id_with(make_id("empty-state-row"), static_cast<std::uint64_t>(index));
    const Response response = interact(rect, id, Sense::clicks());
    point_when_hovered(response);
    ImDrawList* dl = layer_painter(Layer::Middle);
    const float lit = gui().animate_bool(id_with(id, "hover"), response.hovered, 0.12f);
    if (lit > 0.0f) fill(dl, rect, 9.0f, t.hover.scaled(lit * alpha));
    const float centre_y = rect.GetCenter().y;
    const ImRect icon_box = centred({rect.Min.x + 12.0f + 9.0f, centre_y}, 18.0f, 18.0f);
    kit_icon(t, dl, parse_icon_value(row.icon).value_or(kit_icons::none), icon_box, t.text_muted.scaled(alpha));
    const GalleyPtr label = face_text(kit, row.label, 13.5f, 500.0f, t.text.scaled(alpha), 480.0f);
    draw_text(dl, label, {icon_box.Max.x + 10.0f, centre_y - height_of(label) / 2.0f}, t.text.scaled(alpha));
    if (shortcut) keycap_chord(kit, id_with(id, "keys"), *shortcut, false, true, rect.Max.x - 10.0f, centre_y);
    report_widget(response, WidgetInfo{.label = std::string(row.label)});
    return response.clicked;
}

std::optional<std::string_view> empty_editor_area(App& app, const ImRect& area, double seconds,
                                                  const ShortcutOf& shortcut_of) {
    const EmptyAreaLayout layout =
        empty_area_layout({area.Min.x, area.Min.y, area.GetWidth(), area.GetHeight()}, seconds);
    const KitContext kit{app.theme, app.face};
    play_hello(kit, layer_painter(Layer::Middle), rect_of(layout.greeting), app.settings.greeting, seconds,
               app.settings.motion);
    if (layout.wants_repaint) gui().request_repaint();
    std::optional<std::string_view> picked;
    for (std::size_t i = 0; i < kEmptyStateRows.size(); ++i) {
        const EmptyRowLayout& row = layout.rows[i];
        if (row.opacity <= 0.0f) continue;
        const EmptyStateRow& what = kEmptyStateRows[i];
        if (empty_state_row(kit, rect_of(row.box), i, what, row.opacity,
                            shortcut_of ? shortcut_of(what.command) : std::nullopt) &&
            row.clickable)
            picked = what.command;
    }
    return picked;
}

}  // namespace tavrik
