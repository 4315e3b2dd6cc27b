#include "ui/shell/chrome/side_panel.h"

#include <algorithm>

#include "ui/shell/chrome/surface.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/popups/popup_body.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {

PanelKind builtin_panel(std::string_view id, std::string_view title, Icon icon, commands::Command command) {
    return {std::string(id), std::string(title), icon, std::string(commands::command_id(command)), std::nullopt};
}

std::vector<PanelKind> builtin_panel_kinds() {
    using commands::Command;
    return {
        builtin_panel("properties", "Properties", builtin_icon_or_none("general"), commands::command_by_id("toggle_properties")),
        builtin_panel("links", "Links", builtin_icon_or_none("link"), commands::command_by_id("toggle_links")),
        builtin_panel("outline", "Outline", builtin_icon_or_none("list"), commands::command_by_id("toggle_outline")),
        builtin_panel("history", "History", builtin_icon_or_none("clock"), commands::command_by_id("toggle_history")),
        builtin_panel("notices", "Notifications", builtin_icon_or_none("bell"), commands::command_by_id("toggle_notices")),
    };
}

bool side_panel_resize_edge(const KitContext& kit, const ImRect& panel, float& width) {
    Response r = resize_grip(make_id("side-panel-resize"), kit.theme, panel.Min.x + 1.0f, panel.Min.y, panel.Max.y);
    if (r.dragged) width = std::clamp(width - r.drag_delta.x, side_panel_min_width, side_panel_max_width);
    return r.drag_stopped;
}

PanelHeaderResult side_panel_frame(const KitContext& kit, const ImRect& panel, const PanelKind& shown, bool picker_open) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    PanelHeaderResult out;
    out.header = ImRect(panel.Min.x, panel.Min.y, panel.Max.x, panel.Min.y + 44.0f);
    out.content = ImRect(panel.Min.x, out.header.Max.y, panel.Max.x, panel.Max.y);
    fill(dl, panel, 0.0f, surface_fill(t.chrome, Surface::Panel));
    line(dl, {panel.Min.x + 0.5f, panel.Min.y}, {panel.Min.x + 0.5f, panel.Max.y}, 1.0f, t.border);
    const float cy = panel.Min.y + 22.0f;
    GalleyPtr title = face_text(kit, shown.label, 13.0f, 600.0f, t.heading, std::max(0.0f, panel.GetWidth() - 110.0f));
    out.switcher = ImRect(panel.Min.x + 8.0f, cy - 15.0f, panel.Min.x + 8.0f + width_of(title) + 60.0f, cy + 15.0f);
    Response sw = interact(out.switcher, make_id("side-panel-switch"), Sense::clicks());
    report_widget(sw, {.role = AccessRole::Button, .label = shown.label});
    if (sw.hovered || picker_open) fill(dl, out.switcher, 9.0f, picker_open ? t.active : t.hover);
    point_when_hovered(sw);
    kit_icon(t, dl, shown.icon, centred({out.switcher.Min.x + 17.0f, cy}, 16.0f, 16.0f), t.accent);
    draw_text(dl, title, {out.switcher.Min.x + 32.0f, cy - height_of(title) * 0.5f}, t.heading);
    kit_icon(t, dl, builtin_icon_or_none("chevron-down"), centred({out.switcher.Max.x - 14.0f, cy}, 10.0f, 10.0f),
             sw.hovered || picker_open ? t.text : t.text_faint);
    if (!picker_open) show_tooltip(kit, sw, "Switch panel");
    out.switcher_clicked = sw.clicked;
    Response close = icon_button(t, centred({panel.Max.x - 24.0f, cy}, 24.0f, 24.0f), make_id("side-panel-close"),
                                 builtin_icon_or_none("close"));
    show_tooltip(kit, close, "Close");
    out.close_clicked = close.clicked;
    return out;
}

float panel_picker_left(float anchor_left, float screen_left, float screen_right) {
    return std::max(std::min(anchor_left, screen_right - 8.0f - 268.0f), screen_left + 8.0f);
}

PanelPickerAnswer panel_picker(const ImRect& anchor, const KitContext& kit, std::span<const PanelKind> kinds,
                               std::span<const std::string> details, std::span<const std::string> pinned,
                               std::optional<std::string_view> shown) {
    const ImVec2 screen = gui().screen_size();
    const Id id = make_id("panel-picker");
    std::vector<PanelEntry> entries;
    for (const PanelKind& k : kinds) entries.push_back({k.id, k.label, k.icon, k.plugin});
    PanelPickAnswer picked;
    FloatingPlacement placement{id, ImVec2(panel_picker_left(anchor.Min.x, 0.0f, screen.x), anchor.Max.y + 6.0f),
                                std::nullopt};
    FloatingPopup popup = floating_popup(placement, anchor, kit, 12.0f, 8.0f, [&] {
        popup_body({.width = 268.0f - 16.0f, .popup = id},
                   [&] { panel_pin_list(kit, entries, details, pinned, shown, picked); });
    });
    if (auto* open = std::get_if<panel_pick::Open>(&picked)) return *open;
    if (auto* pin = std::get_if<panel_pick::SetPinned>(&picked)) return *pin;
    if (popup.dismissed || key_pressed(Key::Escape)) return panel_pick::Close{};
    return std::monostate{};
}

}  // namespace tavrik
