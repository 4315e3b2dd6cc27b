// The tile popups' drawing; the colour arithmetic lives in tiles_popup.cpp.
#include "app/commands/menus/tiles_popup.h"

#include "ui/kit/theme/color_words.h"
#include "ui/kit/widgets/color_picker.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"

namespace tavrik {
namespace {

constexpr float kTile = 30.0f;
constexpr float kGap = 4.0f;

Color32 dim(Color32 c) {
    return Color32{static_cast<std::uint8_t>(c.r * 0.72f), static_cast<std::uint8_t>(c.g * 0.72f),
                   static_cast<std::uint8_t>(c.b * 0.72f), c.a};
}

}  // namespace

std::optional<std::string> tiles_popup_body(const KitContext& kit, const ToolItem& tool, bool colours, Id custom_id,
                                            float content_width) {
    if (colours) section_title(kit, "TEXT COLOR", 0.0f);
    std::optional<std::string> answer;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    float x = 0.0f;
    float y = 0.0f;
    const auto next_tile = [&]() {
        if (x > 0.0f && x + kTile > content_width) {
            x = 0.0f;
            y += kTile + kGap;
        }
        const ImRect tile(origin.x + x, origin.y + y, origin.x + x + kTile, origin.y + y + kTile);
        x += kTile + kGap;
        return tile;
    };
    ImDrawList* dl = region_painter();
    const Id base = region_id(tool.id);
    for (std::size_t i = 0; i < tool.menu.size(); ++i) {
        const auto& entry = tool.menu[i];
        if (colours && entry.command.empty()) continue;
        const bool selected = tool.current >= 0 && static_cast<std::size_t>(tool.current) == i;
        const ImRect tile = next_tile();
        Response r = interact(tile, id_with(base, i), Sense::clicks());
        report_widget(r, {.role = AccessRole::RadioButton, .label = entry.label, .selected = selected});
        if (colours) show_tooltip(kit, r, entry.label == "none" ? std::string_view("No color") : entry.label);
        if (selected) fill(dl, tile, 6.0f, kit.theme.accent_soft);
        else if (r.hovered) fill(dl, tile, 6.0f, kit.theme.hover);
        const Color32 fg = selected ? kit.theme.accent : r.hovered ? kit.theme.text : kit.theme.text_muted;
        const ImVec2 c = tile.GetCenter();
        if (!colours) {
            GalleyPtr g = face_text(kit, entry.label, tile_label_size(entry.scale), 600.0f, fg, 26.0f);
            draw_text(dl, g, {c.x - width_of(g) / 2, c.y - height_of(g) / 2}, fg);
        } else {
            std::optional<Color32> colour = color_from_name(entry.label);
            if (colour && !kit.theme.dark) colour = dim(*colour);
            if (!colour) {
                if (std::optional<Color> hex = parse_hex_color(entry.label)) colour = Color32::from_color(*hex);
            }
            if (colour) {
                circle(dl, c, r.hovered ? 9.0f : 8.0f, *colour);
                if (selected) ring(dl, c, 11.0f, 1.5f, kit.theme.heading);
            } else {
                ring(dl, c, 7.5f, 1.2f, fg);
                line(dl, {c.x - 5.3f, c.y + 5.3f}, {c.x + 5.3f, c.y - 5.3f}, 1.2f, fg);
            }
        }
        if (r.clicked) answer = entry.command;
    }
    if (colours) {
        std::optional<Color> start;
        if (tool.current >= 0 && static_cast<std::size_t>(tool.current) < tool.menu.size() &&
            tool.menu[static_cast<std::size_t>(tool.current)].command.empty())
            start = parse_hex_color(tool.menu[static_cast<std::size_t>(tool.current)].label);
        const ImRect space = next_tile();
        if (std::optional<Color> picked = color_picker(kit, custom_id, start, space.GetCenter()))
            answer = text_color_command(*picked);
    }
    allocate_rect(content_width, y + kTile);
    return answer;
}

}  // namespace tavrik
