#include "app/area/editors/formatting_bar.h"

#include <algorithm>
#include <cstdio>

#include "app/commands/menus/table_size_picker.h"
#include "app/commands/menus/tiles_popup.h"
#include "shared/color.h"
#include "ui/shell/chrome/surface.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/popups/popup_body.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

constexpr std::string_view kCustomColour = "text-color:";

float advance(const ToolItem& tool) { return tool_shape(tool) == ToolShape::Dropdown ? 80.0f : 28.0f; }
float width_of_tool(const ToolItem& tool) { return tool_shape(tool) == ToolShape::Dropdown ? kDropdownWidth : kToolSize; }

Id tool_id(Id bar, const ToolItem& tool) { return id_with(id_with(bar, "tool"), tool.id); }

std::optional<std::string> selected_label(const ToolItem& tool) {
    if (tool.current < 0 || static_cast<std::size_t>(tool.current) >= tool.menu.size()) return std::nullopt;
    return tool.menu[static_cast<std::size_t>(tool.current)].label;
}

// The colour picker's own popup is a floating card of its own: a press on it is no press outside.
bool over_picker_popup(Id custom) {
    char name[40];
    std::snprintf(name, sizeof name, "##floating-%08x", id_with(custom, "popup"));
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    if (!w || !w->WasActive) return false;
    const std::optional<ImVec2> p = pointer_position();
    return p && w->Rect().Contains(*p);
}

std::optional<Color32> colour_text(const Theme& theme, const std::string& text) {
    if (text.starts_with("#")) {
        if (std::optional<Color> c = parse_hex_color(text)) return Color32::from_color(*c);
        return std::nullopt;
    }
    const Color32 missing{1, 2, 3, 4};
    const Color32 c = theme_key(theme, text, missing);
    if (c == missing) return std::nullopt;
    return c;
}

std::optional<std::string> popup_tool(const KitContext& kit, const ImRect& rect, Id bar, const ToolItem& tool,
                                      ToolShape shape, float opacity) {
    GuiContext& g = gui();
    const Id id = tool_id(bar, tool);
    const Id open_id = id_with(id, "open");
    const Id last_id = id_with(id, "last");
    bool open = g.memory().get<bool>(open_id) ? *g.memory().get<bool>(open_id) : false;
    const std::optional<std::string> label = shape == ToolShape::Tiles ? selected_label(tool) : std::nullopt;
    if (formatting_tool_button(kit, rect, bar, tool, label, tool.on || open, opacity)) open = !open;

    if (shape == ToolShape::Colors) {
        const std::string* last = g.memory().get<std::string>(last_id);
        const std::optional<std::string> kept = last ? std::optional<std::string>(*last) : std::nullopt;
        if (std::optional<Color32> c = swatch_colour(tool, kept, kit.theme.dark)) {
            const float mid = rect.GetCenter().y;
            const float cx = rect.GetCenter().x;
            fill(region_painter(), ImRect(cx - 6.5f, mid + 5.0f, cx + 6.5f, mid + 7.5f), 1.0f, c->scaled(opacity));
        }
    }

    std::optional<std::string> picked;
    if (open) {
        const bool grid = shape == ToolShape::Grid;
        const Id area = id_with(id, grid ? "grid" : "tiles");
        const Id custom = id_with(id, "custom");
        const float margin = grid ? 8.0f : shape == ToolShape::Colors ? 10.0f : 6.0f;
        const float content = grid ? kGridSide
                              : shape == ToolShape::Colors ? kColorsContentWidth
                                                            : tiles_content_width(tool.menu.size());
        const Response card = floating_card({area, {rect.Min.x, rect.Max.y + 6.0f}, std::nullopt}, kit, 10.0f, margin, [&] {
            picked = popup_body(PopupBodySettings{content, std::nullopt, 0.0f, area}, [&] {
                return grid ? table_size_picker(kit, content)
                            : tiles_popup_body(kit, tool, shape == ToolShape::Colors, custom, content);
            });
        });
        const bool in_picker = !grid && over_picker_popup(custom);
        if (!in_picker) {
            if (key_pressed_any(Key::Escape)) open = false;
            else if (const std::optional<ImVec2> at = pointer_pressed_at();
                     at && !card.rect.Contains(*at) && !rect.Contains(*at))
                open = false;
        }
        if (picked) {
            open = false;
            if (shape == ToolShape::Colors) {
                if (std::optional<std::string> last = last_colour_after(tool, *picked))
                    g.memory().insert<std::string>(last_id, *last);
                else
                    g.memory().remove<std::string>(last_id);
            }
        }
    }
    g.memory().insert<bool>(open_id, open);
    return picked;
}

}  // namespace

ToolShape tool_shape(const ToolItem& tool) {
    switch (tool.kind) {
    case ToolKind::Button: return tool.menu.empty() ? ToolShape::Button : ToolShape::Dropdown;
    case ToolKind::ListMenu: return tool.menu.empty() ? ToolShape::Button : ToolShape::Tiles;
    case ToolKind::Swatches: return tool.menu.empty() ? ToolShape::Button : ToolShape::Colors;
    case ToolKind::TableGrid: return ToolShape::Grid;
    }
    return ToolShape::Button;
}

float zone_width(std::span<const ToolItem* const> zone) {
    float w = 0.0f;
    for (std::size_t i = 0; i < zone.size(); ++i) {
        if (i > 0 && zone[i]->group != zone[i - 1]->group) w += kGroupGap;
        w += advance(*zone[i]);
    }
    return std::max(w - 2.0f, 0.0f);
}

std::vector<ToolSlot> layout_tools(std::span<const ToolItem> tools, const ImRect& bar) {
    std::vector<ToolSlot> out;
    out.reserve(tools.size());
    const float mid = bar.GetCenter().y;
    std::vector<const ToolItem*> members;
    std::vector<std::size_t> indexes;
    members.reserve(tools.size());
    indexes.reserve(tools.size());
    for (ToolZone zone : {ToolZone::Left, ToolZone::Center, ToolZone::Right}) {
        members.clear();
        indexes.clear();
        for (std::size_t i = 0; i < tools.size(); ++i) {
            if (tools[i].zone != zone) continue;
            members.push_back(&tools[i]);
            indexes.push_back(i);
        }
        if (members.empty()) continue;
        const float w = zone_width(members);
        float x = zone == ToolZone::Left     ? bar.Min.x + 8.0f
                  : zone == ToolZone::Center ? bar.GetCenter().x - w * 0.5f
                                             : bar.Max.x - 8.0f - w;
        for (std::size_t k = 0; k < members.size(); ++k) {
            if (k > 0 && members[k]->group != members[k - 1]->group) x += kGroupGap;
            const float tw = width_of_tool(*members[k]);
            out.push_back({indexes[k], ImRect(x, mid - 13.0f, x + tw, mid + 13.0f)});
            x += tw + 2.0f;
        }
    }
    return out;
}

float tiles_content_width(std::size_t entries) {
    const float n = static_cast<float>(std::min<std::size_t>(entries, 4));
    if (n == 0.0f) return 0.0f;
    return n * 30.0f + (n - 1.0f) * 4.0f;
}

std::optional<std::string> last_colour_after(const ToolItem& tool, std::string_view command) {
    if (command.starts_with(kCustomColour)) return std::string(command.substr(kCustomColour.size()));
    for (const auto& entry : tool.menu) {
        if (entry.command != command) continue;
        if (entry.label == "none") return std::nullopt;
        return entry.label;
    }
    return std::nullopt;
}

std::optional<Color32> swatch_colour(const ToolItem& tool, const std::optional<std::string>& last, bool dark) {
    const std::optional<std::string> text = selected_label(tool) ? selected_label(tool) : last;
    if (!text) return std::nullopt;
    if (std::optional<Color32> named = color_from_name(*text)) {
        if (dark) return named;
        const Color straight = dimmed_for_light(named->to_straight());
        return Color32::from_color(straight);
    }
    if (std::optional<Color> hex = parse_hex_color(*text)) return Color32::from_color(*hex);
    return std::nullopt;
}

bool formatting_tool_button(const KitContext& kit, const ImRect& rect, Id bar, const ToolItem& tool,
                            const std::optional<std::string>& label, bool on, float opacity) {
    const Theme& t = kit.theme;
    const bool live = tool.enabled && opacity > 0.9f;
    const Response r = interact(rect, tool_id(bar, tool), live ? Sense::clicks() : Sense::hover());
    report_widget(r, {.role = AccessRole::Button, .label = tool.hint.empty() ? tool.id : tool.hint, .selected = on});
    ImDrawList* dl = region_painter();
    if (on) fill(dl, rect, 6.0f, t.accent_soft.scaled(opacity));
    else if (r.hovered && tool.enabled) fill(dl, rect, 6.0f, t.hover.scaled(opacity));
    Color32 fg = !tool.enabled ? t.text_faint : on ? t.accent : r.hovered ? t.text : t.text_muted;
    if (tool.color) {
        if (std::optional<Color32> c = colour_text(t, *tool.color)) fg = *c;
    }
    fg = fg.scaled(opacity);
    const std::optional<std::string>& text = label ? label : tool.text;
    if (text) {
        GalleyPtr g = face_text(kit, *text, 11.5f, 600.0f, fg, rect.GetWidth());
        const ImVec2 c = rect.GetCenter();
        draw_text(dl, g, {c.x - width_of(g) * 0.5f, c.y - height_of(g) * 0.5f}, fg);
    } else {
        const ImVec2 c = rect.GetCenter();
        kit_icon(t, dl, tool.icon, ImRect(c.x - 8.0f, c.y - 8.0f, c.x + 8.0f, c.y + 8.0f), fg);
    }
    if (!tool.hint.empty()) hover_tip(kit, r, tool.hint);
    return live && r.clicked;
}

std::optional<std::string> draw_formatting_bar(const KitContext& kit, const ImRect& rect, Id bar,
                                               std::span<const ToolItem> tools, float opacity) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    fill(dl, rect, 0.0f, surface_fill(t.chrome, Surface::Bars));
    line(dl, {rect.Min.x, rect.Max.y - 0.5f}, {rect.Max.x, rect.Max.y - 0.5f}, 1.0f, t.border);
    if (opacity <= 0.01f) return std::nullopt;

    // Folded only when the bar is too narrow for every item: most frames copy none.
    std::vector<ToolItem> folded;
    std::span<const ToolItem> fitted = tools;
    if (rect.GetWidth() < tool_bar_width(tools)) {
        folded = fold_into_more(tools, rect.GetWidth());
        fitted = folded;
    }
    std::optional<std::string> picked;
    for (const ToolSlot& slot : layout_tools(fitted, rect)) {
        const ToolItem& tool = fitted[slot.tool];
        const ToolShape shape = tool_shape(tool);
        if (shape == ToolShape::Button) {
            if (formatting_tool_button(kit, slot.rect, bar, tool, std::nullopt, tool.on, opacity) && tool.command)
                picked = *tool.command;
        } else if (shape == ToolShape::Dropdown) {
            std::vector<std::string> labels;
            for (const auto& entry : tool.menu) labels.push_back(entry.label);
            const std::size_t selected = tool.current < 0 ? labels.size() : static_cast<std::size_t>(tool.current);
            if (std::optional<std::size_t> chosen = dropdown(kit, slot.rect, tool_id(bar, tool), labels, selected);
                chosen && *chosen < tool.menu.size())
                picked = tool.menu[*chosen].command;
        } else if (std::optional<std::string> answer = popup_tool(kit, slot.rect, bar, tool, shape, opacity)) {
            picked = std::move(answer);
        }
    }
    return picked;
}

}  // namespace tavrik
