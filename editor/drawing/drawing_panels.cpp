#include "editor/drawing/drawing_panels.h"

#include <algorithm>
#include <cmath>

#include "core/excalidraw/element_edits.h"
#include "editor/drawing/drawing_gestures.h"
#include "editor/drawing/drawing_paint.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

struct ToolButton {
    DrawingTool tool;
    std::string_view label, keys, icon;
};
constexpr std::array<ToolButton, 10> kToolButtons = {{
    {DrawingTool::Hand, "Hand", "H", "pan"},
    {DrawingTool::Select, "Select", "V or 1", "pointer"},
    {DrawingTool::Rectangle, "Rectangle", "R or 2", "rectangle"},
    {DrawingTool::Diamond, "Diamond", "D or 3", "diamond"},
    {DrawingTool::Ellipse, "Ellipse", "O or 4", "ellipse"},
    {DrawingTool::Arrow, "Arrow", "A or 5", "connector"},
    {DrawingTool::Line, "Line", "L or 6", "divider"},
    {DrawingTool::Draw, "Draw", "P or 7", "pen"},
    {DrawingTool::Text, "Text", "T or 8", "type"},
    {DrawingTool::Eraser, "Eraser", "E or 0", "eraser"},
}};

constexpr std::array<std::string_view, 5> kInks = {"#1e1e1e", "#e03131", "#2f9e44", "#1971c2", "#f08c00"};
constexpr std::array<std::string_view, 5> kFills = {"transparent", "#ffc9c9", "#b2f2bb", "#a5d8ff", "#ffec99"};

void raised_panel(const KitContext& kit, const ImRect& rect) {
    paint_card(kit.theme, region_painter(), rect, 10.0f, kit.theme.raised, 1);
}

void section_label(const KitContext& kit, std::string_view text, float left, float y) {
    const GalleyPtr g = layout_face_text(kit.face, text, kit.theme.text_faint, false, 11.0f, 600.0f, 190.0f);
    draw_text(region_painter(), g, {left, y}, kit.theme.text_faint);
}

template <typename T, std::size_t N>
std::optional<T> choice(const KitContext& kit, const ImRect& rect, Id id, const std::array<std::pair<T, std::string_view>, N>& options,
                        std::size_t current) {
    std::vector<std::string> labels;
    for (const auto& o : options) labels.emplace_back(o.second);
    if (std::optional<std::size_t> picked = segmented_choice(kit, rect, id, labels, current)) return options[*picked].first;
    return std::nullopt;
}

bool toolbar(DrawingView& view, const ImRect& canvas, const KitContext& kit, const DrawingToolbarExtras& extras,
             DrawingPanelsOutput& out) {
    const float width = drawing_toolbar_width(extras);
    const float left = canvas.GetCenter().x - width / 2, top = canvas.Min.y + 12.0f;
    const ImRect bar(left, top, left + width, top + 42.0f);
    raised_panel(kit, bar);
    for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
        const ToolButton& b = kToolButtons[i];
        const float x = left + 6.0f + 34.0f * static_cast<float>(i);
        const Response r = tool_button(kit, ImRect(x, top + 5.0f, x + 32.0f, top + 37.0f), id_with(id_with(view.canvas_id, "tool"), i),
                                       builtin_icon_or_none(b.icon), view.tool == b.tool);
        hover_tip(kit, r, std::string(b.label) + "\n" + std::string(b.keys));
        if (r.clicked) view.tool = b.tool;
    }
    const bool stamps = !extras.stamps.empty();
    if (stamps || !extras.buttons.empty()) {
        line(region_painter(), {left + 349.5f, top + 11.0f}, {left + 349.5f, bar.Max.y - 11.0f}, 1.0f, kit.theme.border);
    }
    std::size_t slot = 10;
    const auto slot_rect = [&](std::size_t s) {
        const float x = left + 15.0f + 34.0f * static_cast<float>(s);
        return ImRect(x, top + 5.0f, x + 32.0f, top + 37.0f);
    };
    if (stamps) {
        const Response r = tool_button(kit, slot_rect(slot++), id_with(view.canvas_id, "stamps"), builtin_icon_or_none("shapes"),
                                       view.stamps_open);
        hover_tip(kit, r, "Stamps");
        if (r.clicked) view.stamps_open = !view.stamps_open;
    }
    for (std::size_t j = 0; j < extras.buttons.size(); ++j) {
        const Response r = icon_button(kit.theme, slot_rect(slot++), id_with(id_with(view.canvas_id, "plugin-button"), j),
                                       extras.buttons[j].icon);
        if (extras.buttons[j].card) show_item_card(kit, r, *extras.buttons[j].card);
        else hover_tip(kit, r, extras.buttons[j].label);
        if (r.clicked) out.extra_button = std::pair{j, false};
        if (r.secondary_clicked) out.extra_button = std::pair{j, true};
    }
    interact(bar, id_with(view.canvas_id, "toolbar"), Sense::hover());
    return true;
}

void style_panel(DrawingView& view, const ImRect& canvas, const KitContext& kit, DrawingPanelsOutput& out) {
    bool text_mode = false, shown = false;
    const DrawingStyle before = shown_style(view, text_mode, shown);
    if (!shown) return;
    const float left = canvas.Min.x + 12.0f, top = canvas.Min.y + 66.0f;
    const ImRect panel(left, top, left + 212.0f, top + (text_mode ? 176.0f : 400.0f));
    raised_panel(kit, panel);
    DrawingStyle s = before;
    const float x = left + 12.0f;
    float y = top + 10.0f;
    const auto control = [&](float h) { return ImRect(x, y + 18.0f, x + 188.0f, y + 18.0f + h); };
    const auto next = [&] { y += 56.0f; };
    section_label(kit, "STROKE", x, y);
    if (auto c = swatch_row(view, left, kit, "ink", kInks, s.strokeColor, y + 18.0f)) s.strokeColor = *c;
    next();
    if (text_mode) {
        static constexpr std::array<std::pair<float, std::string_view>, 4> kSizes = {{{16.0f, "S"}, {20.0f, "M"}, {28.0f, "L"}, {36.0f, "XL"}}};
        section_label(kit, "FONT SIZE", x, y);
        const std::size_t cur = s.fontSize == 16.0f ? 0 : s.fontSize == 28.0f ? 2 : s.fontSize == 36.0f ? 3 : 1;
        if (auto v = choice(kit, control(28.0f), id_with(view.canvas_id, "size"), kSizes, cur)) s.fontSize = *v;
        next();
    } else {
        section_label(kit, "BACKGROUND", x, y);
        if (auto c = swatch_row(view, left, kit, "fill-color", kFills, s.backgroundColor, y + 18.0f)) s.backgroundColor = *c;
        next();
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kFillStyles = {
            {{"hachure", "Hatch"}, {"cross-hatch", "Cross"}, {"solid", "Solid"}}};
        section_label(kit, "FILL", x, y);
        const std::size_t fill_cur = s.fillStyle == "cross-hatch" ? 1 : s.fillStyle == "hachure" ? 0 : 2;
        if (auto v = choice(kit, control(28.0f), id_with(view.canvas_id, "fill"), kFillStyles, fill_cur)) s.fillStyle = *v;
        next();
        static constexpr std::array<std::pair<float, std::string_view>, 3> kWidths = {{{1.0f, "Thin"}, {2.0f, "Bold"}, {4.0f, "Extra"}}};
        section_label(kit, "STROKE WIDTH", x, y);
        const std::size_t width_cur = s.strokeWidth == 1.0f ? 0 : s.strokeWidth == 4.0f ? 2 : 1;
        if (auto v = choice(kit, control(28.0f), id_with(view.canvas_id, "width"), kWidths, width_cur)) s.strokeWidth = *v;
        next();
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kStrokeStyles = {
            {{"solid", "Solid"}, {"dashed", "Dashed"}, {"dotted", "Dotted"}}};
        section_label(kit, "STROKE STYLE", x, y);
        const std::size_t style_cur = s.strokeStyle == "dashed" ? 1 : s.strokeStyle == "dotted" ? 2 : 0;
        if (auto v = choice(kit, control(28.0f), id_with(view.canvas_id, "style"), kStrokeStyles, style_cur)) s.strokeStyle = *v;
        next();
        static constexpr std::array<std::pair<float, std::string_view>, 3> kRough = {{{0.0f, "Architect"}, {1.0f, "Artist"}, {2.0f, "Cartoonist"}}};
        section_label(kit, "SLOPPINESS", x, y);
        const std::size_t rough_cur = s.roughness == 0.0f ? 0 : s.roughness == 2.0f ? 2 : 1;
        if (auto v = choice(kit, control(28.0f), id_with(view.canvas_id, "rough"), kRough, rough_cur)) s.roughness = *v;
        next();
    }
    section_label(kit, "OPACITY", x, y);
    float value = s.opacity / 100.0f;
    if (slider(kit, control(24.0f), id_with(view.canvas_id, "opacity"), value, 0.1f, 1.0f, 0.1f))
        s.opacity = std::trunc(value * 100.0f + 1e-3f);
    interact(panel, id_with(view.canvas_id, "panel"), Sense::hover());
    if (!(s == before)) out.changed = apply_style(view, s) || out.changed;
}

void stamps_panel(DrawingView& view, const ImRect& canvas, const KitContext& kit, const DrawingToolbarExtras& extras,
                  DrawingPanelsOutput& out) {
    if (!view.stamps_open || extras.stamps.empty()) return;
    const ImRect panel(canvas.Max.x - 224.0f, canvas.Min.y + 66.0f, canvas.Max.x - 12.0f, canvas.Max.y - 12.0f);
    if (panel.GetHeight() < 80.0f) return;
    raised_panel(kit, panel);
    interact(panel, id_with(view.canvas_id, "stamps-panel"), Sense::hover());
    ImRect inner = panel;
    inner.Expand(-8.0f);
    std::optional<std::size_t> picked;
    RegionOptions options;
    options.scroll_y = true;
    child_region(inner, id_with(view.canvas_id, "stamps-scroll"), options, [&] { picked = stamps_list(extras.stamps, kit); });
    if (picked && !view.read_only) {
        place_stamp(view, extras.stamps[*picked]);
        out.changed = true;
    }
}

}  // namespace

DrawingStyle shown_style(const DrawingView& view, bool& text_mode, bool& shown) {
    for (const std::string& id : view.selection) {
        if (const DrawingElement* e = find_element(view.drawing, id)) {
            shown = true;
            text_mode = e->kind == ElementKind::text;
            return {e->strokeColor, e->backgroundColor, e->fillStyle, e->strokeStyle, e->strokeWidth, e->roughness, e->opacity, e->fontSize};
        }
    }
    const DrawingTool t = view.tool;
    shown = t != DrawingTool::Select && t != DrawingTool::Hand && t != DrawingTool::Eraser;
    text_mode = t == DrawingTool::Text;
    return view.style;
}

std::optional<std::string> swatch_row(const DrawingView& view, float panel_left, const KitContext& kit, std::string_view id_text,
                                      const std::array<std::string_view, 5>& colors, std::string_view current, float top) {
    std::optional<std::string> out;
    ImDrawList* dl = region_painter();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const float x = panel_left + 12.0f + 36.0f * static_cast<float>(i);
        const ImRect sq(x, top, x + 28.0f, top + 28.0f);
        const Response r = interact(sq, id_with(id_with(view.canvas_id, id_text), i), Sense::clicks());
        point_when_hovered(r);
        ImRect inset = sq;
        inset.Expand(-3.0f);
        if (colors[i] == "transparent") {
            fill(dl, inset, 6.0f, kit.theme.bg);
            line(dl, {x + 6.0f, sq.Max.y - 6.0f}, {sq.Max.x - 6.0f, top + 6.0f}, 1.5f, kit.theme.danger);
        } else {
            fill(dl, inset, 6.0f, display_color(colors[i], kit.theme.dark));
        }
        if (colors[i] == current) outline(dl, sq, 9.0f, 2.0f, kit.theme.accent);
        else outline(dl, sq, 9.0f, 1.0f, kit.theme.border);
        if (r.clicked) out = std::string(colors[i]);
    }
    return out;
}

std::optional<std::size_t> stamps_list(const std::vector<Stamp>& stamps, const KitContext& kit) {
    std::optional<std::size_t> out;
    const float w = available_width();
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        const Stamp& s = stamps[i];
        if (i == 0 || s.library_label != stamps[i - 1].library_label) {
            const GalleyPtr heading = layout_face_text(kit.face, s.library_label, kit.theme.text_faint, false, 11.0f, 600.0f, w);
            const ImRect at = allocate_rect(w, height_of(heading) + 10.0f);
            draw_text(region_painter(), heading, at.Min, kit.theme.text_faint);
        }
        const Response row = allocate(w, 76.0f, id_with(make_id("stamp-row"), i), Sense::clicks());
        ImDrawList* dl = region_painter();
        if (row.hovered) {
            point_when_hovered(row);
            fill(dl, row.rect, 9.0f, kit.theme.hover);
        }
        const ImRect tile(row.rect.Min.x, row.rect.Min.y + 6.0f, row.rect.Min.x + 64.0f, row.rect.Min.y + 70.0f);
        outline(dl, tile, 6.0f, 1.0f, kit.theme.border);
        if (std::optional<ElementBox> b = elements_bounds(s.elements)) {
            const float scale = std::min({52.0f / std::max(b->max_x - b->min_x, 1.0f), 52.0f / std::max(b->max_y - b->min_y, 1.0f), 1.0f});
            const ImVec2 c = tile.GetCenter();
            const ImVec2 offset{c.x - (b->min_x + b->max_x) / 2 * scale, c.y - (b->min_y + b->max_y) / 2 * scale};
            std::vector<DrawingShape> shapes;
            for (const DrawingElement& e : s.elements)
                if (!e.isDeleted) element_shapes(e, shapes);
            for (const DrawingShape& shape : shapes) paint_drawing_shape(kit, dl, shape, kit.theme.dark, offset, scale);
        }
        const GalleyPtr name = layout_face_text(kit.face, s.name, kit.theme.text, false, 13.0f, 450.0f, std::max(w - 74.0f, 1.0f));
        draw_text(dl, name, {tile.Max.x + 10.0f, row.rect.GetCenter().y - height_of(name) / 2}, kit.theme.text);
        if (row.clicked) out = i;
    }
    return out;
}

DrawingPanelsOutput drawing_panels(DrawingView& view, const ImRect& canvas, const KitContext& kit, const DrawingToolbarExtras& extras) {
    DrawingPanelsOutput out;
    toolbar(view, canvas, kit, extras, out);
    style_panel(view, canvas, kit, out);
    stamps_panel(view, canvas, kit, extras, out);
    return out;
}

}  // namespace tavrik
