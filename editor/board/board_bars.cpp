#include "editor/board/board_bars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/board/board_geometry.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/shell/commands/binding_edit.h"

namespace tavrik {

namespace {

struct ToolRow {
    IconKind icon;
    const char* hint;
    const char* command;
};
constexpr ToolRow kTools[] = {
    {IconKind::Pointer, "Select and move", "board.tool.select"},
    {IconKind::Pan, "Pan (or hold Space)", "board.tool.hand"},
    {IconKind::Type, "Text card: drag it out, or click", "board.tool.text"},
    {IconKind::Group, "Group: drag it out, or click", "board.tool.group"},
    {IconKind::Connector, "Arrow: drag from one card to another", "board.tool.arrow"},
};

std::string tool_hint(const BoardParams& params, const ToolRow& tool) {
    std::string hint = tool.hint;
    static const commands::CommandRegistry registry = commands::builtin_registry();
    const commands::KeyBindings none;
    const std::optional<commands::KeyChord> chord =
        commands::effective_chord(params.key_bindings ? *params.key_bindings : none, registry, tool.command);
    if (chord) hint += "   " + commands::shortcut_text(*chord);
    return hint;
}

bool contains_rect(const ImRect& outer, const ImRect& inner) {
    return inner.Min.x >= outer.Min.x && inner.Max.x <= outer.Max.x && inner.Min.y >= outer.Min.y &&
           inner.Max.y <= outer.Max.y;
}

}  // namespace

std::vector<ImRect> board_bars(BoardView& view, const BoardParams& params, const Paint& p) {
    std::vector<ImRect> drawn;
    const ImVec2 vc = p.rect.GetCenter();
    const ImRect bar(ImVec2(vc.x - 83, p.rect.Min.y + 12), ImVec2(vc.x + 83, p.rect.Min.y + 50));
    if (contains_rect(p.rect, bar)) {
        drawn.push_back(bar);
        fill(p.dl, bar, 10.0f, p.theme.raised);
        outline(p.dl, bar, 10.0f, 1.0f, p.theme.border);
        for (std::size_t i = 0; i < std::size(kTools); ++i) {
            const ImRect b(ImVec2(bar.Min.x + 4 + 32.0f * static_cast<float>(i), bar.Min.y + 4),
                           ImVec2(bar.Min.x + 34 + 32.0f * static_cast<float>(i), bar.Min.y + 34));
            const Response r = interact(b, id_with(id_with(view.area_id, "tool"), i), Sense::clicks());
            const bool on = static_cast<std::size_t>(view.tool) == i;
            if (on) fill(p.dl, b, 6.0f, p.theme.accent_soft);
            else if (r.hovered) fill(p.dl, b, 6.0f, p.theme.hover);
            kit_icon(p.theme, p.dl, Icon(kTools[i].icon), centred(b.GetCenter(), 16, 16),
                     on ? p.theme.accent : r.hovered ? p.theme.heading : p.theme.text_muted);
            show_tooltip(p.kit, r, tool_hint(params, kTools[i]));
            if (r.clicked) {
                view.tool = static_cast<BoardTool>(i);
                gui().request_focus(view.area_id);
            }
        }
    }
    const std::size_t n = params.tray_items.size();
    const float width = n == 0 ? 152.0f : static_cast<float>(n) * 30.0f + 9.0f + 152.0f;
    const ImRect zoom_bar(ImVec2(p.rect.Max.x - (width + 14), p.rect.Max.y - 44),
                          ImVec2(p.rect.Max.x - 14, p.rect.Max.y - 14));
    if (!contains_rect(p.rect, zoom_bar)) return drawn;
    drawn.push_back(zoom_bar);
    fill(p.dl, zoom_bar, 8.0f, p.theme.raised);
    outline(p.dl, zoom_bar, 8.0f, 1.0f, p.theme.border);
    const ViewFit probe = whole_board_fit(view);
    const bool in_view = std::fabs(probe.zoom - view.zoom) < 0.005f &&
                         std::hypot(probe.centre.x - view.centre.x, probe.centre.y - view.centre.y) < 1.0f;
    float x = zoom_bar.Min.x + 4;
    for (std::size_t i = 0; i < n; ++i) {
        const ImRect b(ImVec2(x, zoom_bar.Min.y + 3), ImVec2(x + 30, zoom_bar.Min.y + 27));
        const Response r = interact(b, id_with(id_with(view.area_id, "tray"), i), Sense::clicks());
        if (r.hovered) fill(p.dl, b, 6.0f, p.theme.hover);
        kit_icon(p.theme, p.dl, params.tray_items[i].icon, centred(b.GetCenter(), 16, 16),
                 r.hovered ? p.theme.heading : p.theme.text_muted);
        if (params.tray_items[i].card) show_item_card(p.kit, r, *params.tray_items[i].card);
        else show_tooltip(p.kit, r, params.tray_items[i].hint);
        if (r.clicked || r.secondary_clicked) {
            view.tray_click = TrayClick{params.tray_items[i].owner, params.tray_items[i].key, r.secondary_clicked};
        }
        x += 30;
    }
    if (n > 0) {
        line(p.dl, ImVec2(x + 4, zoom_bar.Min.y + 8), ImVec2(x + 4, zoom_bar.Max.y - 8), 1.0f, p.theme.border);
        x += 9;
    }
    const float widths[] = {30, 54, 30, 30};
    for (std::size_t i = 0; i < 4; ++i) {
        const ImRect b(ImVec2(x, zoom_bar.Min.y + 3), ImVec2(x + widths[i], zoom_bar.Min.y + 27));
        x += widths[i];
        const Response r = interact(b, id_with(id_with(view.area_id, "zoom-control"), i), Sense::clicks());
        if (r.hovered) fill(p.dl, b, 6.0f, p.theme.hover);
        const Color32 ink = r.hovered ? p.theme.heading : p.theme.text_muted;
        const ImRect icon_box = centred(b.GetCenter(), 16, 16);
        if (i == 0) {
            kit_icon(p.theme, p.dl, Icon(IconKind::Minus), icon_box, ink);
            if (r.clicked) view.zoom = std::clamp(view.zoom * 0.8f, kBoardMinZoom, kBoardMaxZoom);
        } else if (i == 1) {
            char percent[16];
            std::snprintf(percent, sizeof percent, "%.0f%%", static_cast<double>(view.zoom) * 100.0);
            GalleyPtr text = face_text(p.kit, percent, 12.0f, 550.0f, ink, b.GetWidth());
            draw_text(p.dl, text, b.GetCenter() - ImVec2(width_of(text), height_of(text)) * 0.5f, ink);
            if (r.clicked) view.zoom = 1.0f;
        } else if (i == 2) {
            kit_icon(p.theme, p.dl, Icon(IconKind::Plus), icon_box, ink);
            if (r.clicked) view.zoom = std::clamp(view.zoom * 1.25f, kBoardMinZoom, kBoardMaxZoom);
        } else {
            const bool closer = probe.zoom < view.zoom;
            kit_icon(p.theme, p.dl, Icon(in_view || closer ? IconKind::Fit : IconKind::FitOut), icon_box,
                     in_view ? p.theme.accent : ink);
            show_tooltip(p.kit, r, in_view ? "Everything's in view" : closer ? "Show everything" : "Fill the view");
            if (r.clicked) {
                view.centre = probe.centre;
                view.zoom = probe.zoom;
            }
        }
    }
    return drawn;
}

}  // namespace tavrik
