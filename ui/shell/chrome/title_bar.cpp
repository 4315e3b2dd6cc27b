#include "ui/shell/chrome/title_bar.h"

#include <array>

#include "ui/shell/chrome/surface.h"
#include "ui/shell/chrome/title_layout.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/palette/palette_overlay.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"
#include "ui/kit/window/window_hit.h"

namespace tavrik {

namespace {

void hand_off() { gui().memory().insert(pointer_handed_off_id(), true); }

std::optional<ImVec2> menu_point(const Response& r) {
    if (!r.secondary_clicked) return std::nullopt;
    return pointer_position().value_or(r.rect.GetCenter());
}

}  // namespace

Id pointer_handed_off_id() { return make_id("pointer-handed-off"); }

Response title_item_button(const KitContext& kit, const ImRect& rect, Id id, const TitleItem& item) {
    const Theme& t = kit.theme;
    Response r = interact(rect, id, Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = item.label, .selected = item.on});
    ImDrawList* dl = region_painter();
    Color32 ink = item.color.value_or(t.text_muted);
    if (item.on) {
        fill(dl, rect, 6.0f, t.accent_soft);
        ink = t.accent;
    } else if (r.hovered) {
        fill(dl, rect, 6.0f, t.hover);
        ink = t.heading;
    }
    kit_icon(t, dl, item.icon, rect, ink);
    if (item.badge && *item.badge > 0) {
        const std::string text = title_badge_text(*item.badge);
        GalleyPtr label = face_text(kit, text, 9.0f, 650.0f, t.on_accent, 24.0f);
        const float w = std::max(width_of(label) + 7.0f, 14.0f);
        const ImRect pill(rect.Max.x + 3.0f - w, rect.Min.y + 2.0f, rect.Max.x + 3.0f, rect.Min.y + 15.0f);
        fill(dl, pill, 6.0f, t.accent);
        draw_text(dl, label, pill.GetCenter() - ImVec2(width_of(label), height_of(label)) * 0.5f, t.on_accent);
    }
    if (item.card) {
        show_item_card(kit, r, *item.card);
    } else {
        show_tooltip(kit, r, item.label);
    }
    return r;
}

void window_controls(const KitContext& kit, const ImRect& bar, WindowChrome& chrome) {
    const Theme& t = kit.theme;
    GuiContext& g = gui();
    ImDrawList* dl = region_painter();
    const TitleLayout layout = title_bar_layout({bar});
    const bool zoomed = chrome.maximized() || chrome.fullscreen();
    for (int i = 0; i < 3; ++i) {
        const ImRect& rect = layout.window_buttons[i];
        const Id id = id_with(make_id("window-control"), static_cast<std::uint64_t>(i));
        Response r = interact(rect, id, Sense::clicks());
        const char* icon = i == 0 ? "minimize" : i == 2 ? "close" : zoomed ? "restore" : "maximize";
        const char* label = i == 0 ? "Minimise" : i == 2 ? "Close" : zoomed ? "Restore" : "Maximise";
        report_widget(r, {.role = AccessRole::Button, .label = label});
        const float hover = g.animate_bool(id_with(id, "hover"), r.hovered, 0.12f);
        const float press = g.animate_bool(id_with(id, "press"), r.hovered && ImGui::IsMouseDown(0), 0.06f);
        const ImRect highlight = centred(rect.GetCenter(), 34.0f * (1.0f - 0.05f * press), 28.0f * (1.0f - 0.05f * press));
        const bool close = i == 2;
        fill(dl, highlight, 9.0f, (close ? t.danger.scaled(0.16f) : t.hover).scaled(hover));
        fill(dl, highlight, 9.0f, (close ? t.danger : t.active).scaled(press));
        Color32 ink = t.text_muted.mix(close ? t.danger : t.heading, hover);
        if (close) ink = ink.mix(t.on_accent, press);
        kit_icon(t, dl, builtin_icon_or_none(icon), highlight, ink);
        if (!r.clicked) continue;
        if (i == 0) chrome.minimize();
        else if (i == 2) chrome.close();
        else if (zoomed) chrome.restore();
        else chrome.maximize();
    }
}

std::vector<TitleAction> title_bar(const KitContext& kit, const ImRect& bar, const TitleBarView& view,
                                   WindowChrome& chrome) {
    using namespace title_action;
    std::vector<TitleAction> actions;
    const Theme& t = kit.theme;
    GuiContext& g = gui();
    ImDrawList* dl = region_painter();
    fill(dl, bar, 0.0f, surface_fill(theme_key(t, "tab_bar", t.chrome), Surface::Bars));
    line(dl, {bar.Min.x, bar.Max.y - 0.5f}, {bar.Max.x, bar.Max.y - 0.5f}, 1.0f, t.border);

    const TitleLayout layout = title_bar_layout(
        {bar, view.tools.size(), view.panels.has_value(), view.left_items.size(), view.right_items.size()});

    Response toggle = icon_button(t, layout.sidebar_toggle, make_id("titlebar-sidebar"), builtin_icon_or_none("sidebar"));
    std::string tip = view.sidebar_visible ? "Hide sidebar" : "Show sidebar";
    if (view.sidebar_chord) tip += " (" + *view.sidebar_chord + ")";
    show_tooltip(kit, toggle, tip);
    if (toggle.clicked) actions.push_back(ToggleSidebar{});

    window_controls(kit, bar, chrome);

    if (layout.panels) {
        const ImRect& rect = *layout.panels;
        Response r = interact(rect, make_id("titlebar-panels"), Sense::clicks());
        report_widget(r, {.role = AccessRole::Button, .label = "All panels"});
        const bool flag = *view.panels;
        std::optional<Color32> fill_color;
        Color32 ink = t.text_muted;
        if (view.picker_open) {
            fill_color = flag ? t.accent_soft : t.active;
            ink = flag ? t.accent : t.heading;
        } else if (flag) {
            fill_color = t.accent_soft;
            ink = t.accent;
        } else if (r.hovered) {
            fill_color = t.hover;
            ink = t.heading;
        }
        if (fill_color) fill(dl, rect, 6.0f, *fill_color);
        kit_icon(t, dl, builtin_icon_or_none("panel-right"), rect, ink);
        if (!view.picker_open) show_tooltip(kit, r, "All panels");
        if (r.clicked) actions.push_back(TogglePanelPicker{rect});
    }

    for (std::size_t k = 0; k < view.tools.size(); ++k) {
        Response r = title_item_button(kit, layout.tools[k], id_with(make_id("titlebar-tool"), k), view.tools[k]);
        if (r.clicked) actions.push_back(RunTool{k});
        if (std::optional<ImVec2> at = menu_point(r)) actions.push_back(ToolMenu{k, at->x, at->y});
    }

    if (layout.search) {
        const ImRect box = *layout.search;
        const float line_y = box.GetCenter().y;
        Response r = interact(box, make_id("titlebar-palette"), Sense::clicks());
        report_widget(r, {.role = AccessRole::Button, .label = "Search notes and commands"});
        point_when_hovered(r);
        const float v = g.animate_bool(make_id("titlebar-palette-hover"), r.hovered || view.palette_open, 0.1f);
        fill(dl, box, 6.0f, t.hover.mix(t.active, v * 0.5f));
        outline(dl, box, 6.0f, 1.0f, t.border.mix(t.text_faint, v * 0.6f));
        const Color32 ink = t.text_faint.mix(t.text_muted, v);
        kit_icon(t, dl, builtin_icon_or_none("search"), centred({box.Min.x + 16.0f, line_y}, 14.0f, 14.0f), ink);
        float text_right = box.Max.x - 10.0f;
        if (view.palette_chord) text_right = hint_bubble(kit, *view.palette_chord, box.Max.x - 5.0f, line_y) - 8.0f;
        GalleyPtr text = face_text(kit, "Search notes and commands", 13.5f, 400.0f, ink,
                                   std::max(10.0f, text_right - box.Min.x - 30.0f));
        draw_text(dl, text, {box.Min.x + 30.0f, line_y - height_of(text) * 0.5f}, ink);
        if (r.clicked) actions.push_back(OpenPalette{});
        g.memory().insert(titlebar_search_at_id(), TitlebarSearchAt{box, g.pass()});
        for (ZoneSide side : {ZoneSide::Left, ZoneSide::Right}) {
            const auto& items = side == ZoneSide::Left ? view.left_items : view.right_items;
            const auto& rects = side == ZoneSide::Left ? layout.left_items : layout.right_items;
            const Id base = id_with(make_id("titlebar-slot"), side == ZoneSide::Left ? "left" : "right");
            for (std::size_t k = 0; k < items.size(); ++k) {
                Response ir = title_item_button(kit, rects[k], id_with(base, k), items[k]);
                if (ir.clicked) actions.push_back(RunZoneItem{side, k});
                if (std::optional<ImVec2> p = menu_point(ir)) actions.push_back(ZoneItemMenu{side, k, p->x, p->y});
            }
        }
    }

    // The drag area lies under every button: it is sensed last, so a button claims its pointer.
    Response drag = interact(bar, make_id("titlebar-drag"), Sense::click_and_drag());
    // A press on the empty space goes to the window manager when the window can hand it over.
    const std::optional<ImVec2> pointer = pointer_position();
    chrome.set_move_area(drag.hovered && pointer ? std::optional<ImRect>(bar) : std::nullopt, pointer.value_or(ImVec2(0, 0)));
    if (drag.drag_started) {
        chrome.begin_move();
        hand_off();
    }
    if (drag.double_clicked) {
        if (chrome.maximized()) chrome.restore();
        else chrome.maximize();
    }
    return actions;
}

void window_resize_edges(WindowChrome& chrome) {
    if (chrome.maximized() || chrome.fullscreen()) return;
    GuiContext& g = gui();
    // The zones lie above the content, so they are found by the pointer's position rather than
    // by the toolkit's hover, which the content drawn earlier would claim.
    const std::optional<ImVec2> pointer = pointer_position();
    if (!pointer) return;
    const std::optional<ResizeZone> hit = resize_zone_at(g.screen_size(), *pointer);
    if (!hit) return;
    g.set_cursor(hit->cursor);
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        chrome.begin_resize(hit->direction);
        hand_off();
    }
}

}  // namespace tavrik
