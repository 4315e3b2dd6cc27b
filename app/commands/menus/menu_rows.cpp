#include "app/commands/menus/menu_rows.h"

#include <fmt/format.h>

#include "shared/overloaded.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/named_colors.h"

namespace tavrik {
namespace {

Leading leading_for(const std::optional<std::string>& icon, bool has_icons) {
    if (icon) {
        if (std::optional<Icon> found = icon_from_name(*icon)) return Leading::of_icon(*found);
        return Leading::blank();
    }
    return has_icons ? Leading::blank() : Leading{};
}

float row_indent(bool has_icons) { return has_icons ? 34.0f : 12.0f; }

void separator_row(const KitContext& kit, float width) {
    Response row = allocate_hover(width, kMenuSeparatorHeight);
    const float y = row.rect.GetCenter().y;
    line(region_painter(), {row.rect.Min.x + 6.0f, y}, {row.rect.Max.x - 6.0f, y}, 1.0f, kit.theme.border);
}

void heading_row(const KitContext& kit, const MenuHeading& heading, bool has_icons, float width) {
    Response row = allocate_hover(width, kMenuHeadingHeight);
    const float indent = row_indent(has_icons);
    const Color32 colour = heading.emphasised ? kit.theme.text : kit.theme.text_faint;
    GalleyPtr g = face_text(kit, heading.label, 12.5f, heading.emphasised ? 600.0f : 500.0f, colour, width - indent);
    draw_text(region_painter(), g, {row.rect.Min.x + indent, row.rect.GetCenter().y - height_of(g) / 2}, colour);
}

// The label, then one chip per choice; a clicked chip's action goes into `chosen`.
void choices_row(const KitContext& kit, const MenuChoices& choices, bool has_icons, float width,
                 std::optional<NoteAction>& chosen, OpenSubmenu* submenu) {
    Response row = allocate_hover(width, kMenuChoicesHeight);
    if (submenu && row.hovered) submenu->open = false;
    const float indent = row_indent(has_icons);
    ImDrawList* dl = region_painter();
    GalleyPtr label = face_text(kit, choices.label, 13.0f, 450.0f, kit.theme.text, width);
    const float cy = row.rect.GetCenter().y;
    draw_text(dl, label, {row.rect.Min.x + indent, cy - height_of(label) / 2}, kit.theme.text);
    float x = row.rect.Min.x + indent + std::ceil(width_of(label)) + 2.0f + 22.0f;
    const Id base = region_id(choices.label);
    for (std::size_t i = 0; i < choices.choices.size(); ++i) {
        const MenuChoice& choice = choices.choices[i];
        const float w = choice.chip == 2 ? 44.0f : 26.0f;
        const ImRect chip(x, cy - 11.0f, x + w, cy + 11.0f);
        Response r = interact(chip, id_with(base, i), Sense::clicks());
        report_widget(r, {.role = AccessRole::RadioButton, .label = choice.label, .selected = choice.checked});
        if (choice.checked) fill(dl, chip, 6.0f, kit.theme.accent_soft);
        else if (r.hovered) fill(dl, chip, 6.0f, kit.theme.hover);
        if (choice.swatch) {
            if (std::optional<Color32> c = color_value(*choice.swatch)) circle(dl, chip.GetCenter(), 7.0f, *c);
        } else {
            GalleyPtr g = face_text(kit, choice.label, 11.5f, 500.0f, kit.theme.text_muted, w);
            draw_text(dl, g, {chip.GetCenter().x - width_of(g) / 2, cy - height_of(g) / 2}, kit.theme.text_muted);
        }
        if (r.clicked) chosen = choice.action;
        x += w + 4.0f;
    }
}

}  // namespace

float menu_text_width(const KitContext& kit, std::string_view text, float size) {
    return text_width(kit, text, size, 450.0f);
}

void menu_rows(const KitContext& kit, std::span<const MenuEntry> entries, bool has_icons,
               std::optional<NoteAction>& chosen, OpenSubmenu* submenu, float width) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        std::visit(
            Overloaded{
                [&](const MenuItem& item) {
                    ListRow row{.leading = leading_for(item.icon, has_icons), .kit = kit, .label = item.label};
                    if (item.second) row.detail = RowText{*item.second};
                    row.danger = item.danger;
                    row.selected = item.current;
                    row.bold = item.strong;
                    auto [response, _] = menu_row(row);
                    if (submenu && response.hovered) submenu->open = false;
                    if (response.clicked) chosen = item.action;
                    if (item.card) show_item_card(kit, response, *item.card);
                },
                [&](const MenuSubmenu& sub) {
                    if (!submenu) return;
                    const bool open = submenu->open && submenu->index == index;
                    ListRow row{.leading = leading_for(sub.icon, has_icons), .kit = kit, .label = sub.label};
                    row.selected = open;
                    auto [response, _] = menu_row(row);
                    const ImVec2 c(response.rect.Max.x - 14.0f, response.rect.GetCenter().y);
                    kit_icon(kit.theme, region_painter(), *builtin_icon("chevron-right"), centred(c, 12.0f, 12.0f),
                             kit.theme.text_faint);
                    if (response.hovered || response.clicked) *submenu = OpenSubmenu{true, index, response.rect};
                },
                [&](const MenuChoices& choices) { choices_row(kit, choices, has_icons, width, chosen, submenu); },
                [&](const MenuHeading& heading) { heading_row(kit, heading, has_icons, width); },
                [&](const MenuSeparator&) { separator_row(kit, width); },
            },
            entries[index].entry);
    }
}

MenuAnswer context_menu_popup(const KitContext& kit, const ContextMenu& menu, const MenuScreen& screen) {
    const MenuTextWidth width_of_text = [&](std::string_view text, float size) {
        return menu_text_width(kit, text, size);
    };
    const MenuSize size = measure_menu(menu.entries, width_of_text);
    const MenuPoint at = place_menu({menu.x, menu.y}, size, screen);
    const bool has_icons = menu_has_icons(menu.entries);

    const Id state_id = id_with(make_id("context-menu-sub"), fmt::format("{}", menu.opened_at));
    OpenSubmenu submenu = gui().memory().get_or_insert<OpenSubmenu>(state_id);
    std::optional<NoteAction> chosen;

    const Id menu_id = make_id("context-menu");
    Response card = floating_card({menu_id, {at.x, at.y}, ImVec2(size.width, size.height)}, kit, 8.0f, 5.0f, [&] {
        popup_content(menu_id, size.width - 10.0f, std::nullopt, 0.0f,
                      [&] { menu_rows(kit, menu.entries, has_icons, chosen, &submenu, size.width - 10.0f); });
    });

    std::optional<Response> sub_card;
    if (submenu.open && submenu.index < menu.entries.size()) {
        if (const auto* sub = std::get_if<MenuSubmenu>(&menu.entries[submenu.index].entry)) {
            const MenuSize sub_size = measure_menu(sub->entries, width_of_text);
            const MenuPoint sub_at =
                place_submenu(submenu.row.Min.x, submenu.row.Min.y, submenu.row.Max.x, sub_size, screen);
            const Id sub_id = id_with(menu_id, submenu.index);
            const bool sub_icons = menu_has_icons(sub->entries);
            sub_card = floating_card({sub_id, {sub_at.x, sub_at.y}, ImVec2(sub_size.width, sub_size.height)}, kit,
                                     8.0f, 5.0f, [&] {
                                         popup_content(sub_id, sub_size.width - 10.0f, std::nullopt, 0.0f, [&] {
                                             menu_rows(kit, sub->entries, sub_icons, chosen, nullptr,
                                                       sub_size.width - 10.0f);
                                         });
                                     });
        }
    }
    gui().memory().insert<OpenSubmenu>(state_id, submenu);

    if (chosen) return {MenuAnswer::Kind::Action, std::move(chosen)};
    if (key_pressed(Key::Escape)) return {MenuAnswer::Kind::Close, std::nullopt};
    if (menu.opened_at < gui().time()) {
        if (std::optional<ImVec2> pressed = pointer_pressed_at()) {
            const bool in_menu = card.rect.Contains(*pressed);
            const bool in_sub = sub_card && sub_card->rect.Contains(*pressed);
            if (!in_menu && !in_sub) return {MenuAnswer::Kind::Close, std::nullopt};
        }
    }
    return {};
}

}  // namespace tavrik
