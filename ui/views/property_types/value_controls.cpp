#include "ui/views/property_types/value_controls.h"

#include <algorithm>

#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/kit/widgets/text_fields.h"

namespace tavrik {

ChoiceButton choice_button(EditorContext& context, std::string_view id_part, std::string_view chosen, Icon icon,
                           std::optional<Color32> dot) {
    const KitContext& kit = context.kit;
    ChoiceButton out;
    out.id = id_with(context.id_base, id_part);
    out.response = allocate(available_width(), 30.0f, out.id, Sense::clicks());
    bool& open = gui().memory().get_or_insert<bool>(id_with(out.id, "open"), false);
    if (out.response.clicked) open = !open;
    out.open = open;
    const std::string shown = chosen.empty() ? std::string("None") : std::string(chosen);
    report_widget(out.response, {.role = AccessRole::ComboBox, .value = shown});
    point_when_hovered(out.response);
    DropdownOption option{.icon = icon, .label = shown};
    if (dot) option.label = "    " + shown;  // room for the colour dot
    paint_dropdown_button(kit.theme, kit.face, out.response.rect, out.response, &option, open);
    if (dot) {
        const ImVec2 c(out.response.rect.Min.x + 17.0f, out.response.rect.GetCenter().y);
        circle(region_painter(), c, 6.0f, *dot);
    }
    return out;
}

void set_choice_open(Id button, bool open) { gui().memory().insert<bool>(id_with(button, "open"), open); }

std::optional<std::string> link_field(EditorContext& context, std::string_view value, std::string_view placeholder,
                                      const std::optional<LinkToOpen>& link) {
    const ImRect row = allocate_rect(available_width(), 30.0f);
    const ImRect field(row.Min, ImVec2(std::max(row.Min.x, row.Max.x - 26.0f), row.Max.y));
    std::optional<std::string> edited;
    placed_ui(field, [&] { edited = commit_field(context.kit, id_with(context.id_base, "field"), value, placeholder); });
    if (link) {
        const ImRect button = centred({row.Max.x - 12.0f, row.GetCenter().y}, 24.0f, 24.0f);
        const Response open = icon_button(context.kit.theme, button, id_with(context.id_base, "open"),
                                          builtin_icon("reveal").value_or(Icon{}));
        if (open.hovered) show_tooltip(context.kit, open, "Open");
        if (open.clicked) context.links.push_back(*link);
    }
    return edited;
}

Response badge(const KitContext& kit, std::string_view text) {
    const Theme& t = kit.theme;
    GalleyPtr label = face_text(kit, text, 12.5f, 450.0f, t.text_muted, std::max(available_width() - 20.0f, 10.0f));
    const ImRect row = allocate_rect(available_width(), 28.0f);
    const float w = width_of(label) + 20.0f;
    const ImRect tag(row.Min.x, row.Min.y + 3.0f, row.Min.x + w, row.Max.y - 3.0f);
    Response r = interact(tag, region_id(text), Sense::hover());
    report_widget(r, {.role = AccessRole::Label, .label = std::string(text)});
    ImDrawList* dl = region_painter();
    fill(dl, tag, 6.0f, t.hover);
    draw_text(dl, label, {tag.Min.x + 10.0f, tag.GetCenter().y - height_of(label) / 2}, t.text_muted);
    return r;
}

}  // namespace tavrik
