#include "ui/kit/popups/value_pickers.h"

#include <algorithm>
#include <array>

#include "core/markdown/unicode_text.h"
#include "shared/ascii_upper.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_owners.h"
#include "ui/kit/text_pieces/list_matchers.h"
#include "ui/kit/widgets/color_math.h"
#include "ui/kit/widgets/color_picker.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

constexpr std::array<std::string_view, 35> featured = {
    "file",     "folder",   "folder-open", "pin",      "tag",        "bulb",        "check",
    "calendar", "clock",    "alert",       "info",     "help",       "quote",       "text",
    "list",     "number",   "link",        "image",    "attachment", "search",      "eye",
    "vault",    "settings", "appearance",  "keyboard", "plugin",     "sun",         "moon",
    "trash",    "copy",     "reveal",      "reset",    "plus",       "arrow-right", "new-note"};

std::string picker_query(std::string_view query) {
    while (!query.empty() && (query.front() == ' ' || query.front() == '\t'))
        query.remove_prefix(1);
    while (!query.empty() && (query.back() == ' ' || query.back() == '\t')) query.remove_suffix(1);
    return mdtext::lower_ascii(query);
}

bool name_matches(std::string_view q, std::string_view name) {
    return q.empty() || name.find(q) != std::string_view::npos;
}

// A grid of 30-point cells; the icon's name is its hover text and the current icon is marked.
void icon_grid(const KitContext& kit, Id id, std::span<const NamedIcon> icons,
               const std::optional<Icon>& current, std::optional<std::string>& answer) {
    const Theme& t = kit.theme;
    const float width = std::max(available_width(), 30.0f);
    const auto per_row = static_cast<std::size_t>(std::max(1.0f, std::floor(width / 30.0f)));
    const std::size_t rows = (icons.size() + per_row - 1) / per_row;
    const ImRect area = allocate_rect(width, 30.0f * static_cast<float>(rows));
    ImDrawList* dl = region_painter();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const float x = area.Min.x + 30.0f * static_cast<float>(i % per_row);
        const float y = area.Min.y + 30.0f * static_cast<float>(i / per_row);
        const ImRect cell(x, y, x + 30.0f, y + 30.0f);
        const Response r = interact(cell, id_with(id, icons[i].name), Sense::clicks());
        report_widget(r, {.role = AccessRole::Button, .label = icons[i].name});
        point_when_hovered(r);
        const bool is_current = current && *current == icons[i].icon;
        if (is_current)
            fill(dl, cell, 6.0f, t.accent_soft);
        else if (r.hovered)
            fill(dl, cell, 6.0f, t.hover);
        kit_icon(t, dl, icons[i].icon, centred(cell.GetCenter(), 18.0f, 18.0f),
                 is_current ? t.accent : t.text);
        if (r.hovered) show_tooltip(kit, r, icon_hover_text(icons[i].name));
        if (r.clicked) answer = icons[i].name;
    }
}

}  // namespace

std::string icon_hover_text(std::string_view name) {
    std::string text(name);
    if (std::optional<std::string> owner = icon_owner_name(name)) text += "\nFrom " + *owner;
    return text;
}

std::vector<NamedIcon> builtin_named_icons() {
    std::vector<NamedIcon> out;
    for (std::int32_t i = 0; i < builtin_icon_count; ++i) {
        const Icon icon{i, 0};
        out.push_back({icon, std::string(builtin_icon_name(icon))});
    }
    return out;
}

std::vector<NamedIcon> featured_icons(std::string_view query) {
    const std::string q = picker_query(query);
    std::vector<NamedIcon> out;
    for (std::string_view name : featured)
        if (auto icon = builtin_icon(name); icon && icon_matches(q, *icon))
            out.push_back({*icon, std::string(name)});
    return out;
}

std::vector<IconGroup> icon_groups(std::span<const NamedIcon> icons, std::string_view query,
                                   std::string_view default_group) {
    const std::string q = picker_query(query);
    std::vector<IconGroup> groups;
    for (const NamedIcon& icon : icons) {
        if (!name_matches(q, icon.name)) continue;
        const std::size_t dot = icon.name.find('.');
        const std::string group =
            dot == std::string::npos ? std::string(default_group) : icon.name.substr(0, dot);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const IconGroup& g) { return g.name == group; });
        if (it == groups.end()) {
            groups.push_back({group, {}});
            it = groups.end() - 1;
        }
        it->icons.push_back(icon);
    }
    return groups;
}

void icon_picker_body(const KitContext& kit, const IconPickerParams& p,
                      std::optional<std::string>& answer) {
    text_input({.kit = kit,
                .id = id_with(p.popup, "field"),
                .buffer = p.query,
                .placeholder = "Search icons"});
    allocate_rect(available_width(), 6.0f);
    const std::vector<NamedIcon> top = featured_icons(p.query);
    const std::vector<IconGroup> groups = icon_groups(p.icons, p.query, p.default_group);
    const float height = 270.0f;
    ImGui::BeginChild(static_cast<ImGuiID>(id_with(p.popup, "scroll")),
                      ImVec2(std::max(available_width(), 64.0f), height), false,
                      ImGuiWindowFlags_NoBackground);
    if (top.empty() && groups.empty()) {
        hint_text(kit, "No icon by that name.", kit.theme.text_faint, Icon{});
    } else {
        icon_grid(kit, id_with(p.popup, "featured"), top, p.current, answer);
        for (const IconGroup& g : groups) {
            allocate_rect(available_width(), 8.0f);
            section_title(kit, ascii_uppercase(g.name), 0.0f);
            icon_grid(kit, id_with(id_with(p.popup, "group"), g.name), g.icons, p.current, answer);
        }
    }
    ImGui::EndChild();
    if (p.allow_clear) {
        allocate_rect(available_width(), 4.0f);
        if (menu_row({.leading = Leading::ring(), .kit = kit, .label = "None"}).first.clicked)
            answer = std::string();
    }
}

void colour_picker_body(const KitContext& kit, Id popup, std::string_view current,
                        std::optional<std::string>& answer) {
    const Theme& t = kit.theme;
    const ImRect area = allocate_rect(140.0f, 56.0f);
    ImDrawList* dl = region_painter();
    for (std::size_t i = 0; i < named_colors.size(); ++i) {
        const ImVec2 c(area.Min.x + 28.0f * static_cast<float>(i % 5) + 14.0f,
                       area.Min.y + 28.0f * static_cast<float>(i / 5) + 14.0f);
        const NamedColor& named = named_colors[i];
        const Response r = interact(centred(c, 24.0f, 24.0f),
                                    id_with(id_with(popup, "colour"), named.name), Sense::clicks());
        report_widget(r, {.role = AccessRole::Button, .label = std::string(named.name)});
        point_when_hovered(r);
        circle(dl, c, r.hovered ? 10.0f : 9.0f, named.color);
        if (picker_query(current) == named.name) ring(dl, c, 12.0f, 1.5f, t.heading);
        if (r.hovered) show_tooltip(kit, r, named.name);
        if (r.clicked) answer = std::string(named.name);
    }
    std::optional<Color> start;
    if (auto colour = color_from_name_or_hex(current)) start = colour->to_straight();
    const ImVec2 custom(area.Min.x + 28.0f * 4 + 14.0f, area.Min.y + 28.0f + 14.0f);
    if (auto picked = color_picker(kit, id_with(popup, "custom"), start, custom))
        answer = hex_rgb(*picked);
}

}  // namespace tavrik
