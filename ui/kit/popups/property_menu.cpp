#include "ui/kit/popups/property_menu.h"

#include "shared/text_case.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/text_pieces/list_matchers.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/text_fields.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {

std::vector<std::size_t> matching_kinds(std::span<const PropertyKindEntry> kinds,
                                        std::string_view query) {
    const std::string q = lower_text(trim_query_blanks(query));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kind_matches(q, kinds[i])) out.push_back(i);
    return out;
}

void property_menu_body(const KitContext& kit, const PropertyMenuParams& p,
                        PropertyMenuAction& answer) {
    GuiContext& g = gui();
    if (menu_row({.leading = Leading::of_icon(builtin_icon_or_none("rename")), .kit = kit, .label = "Rename"})
            .first.clicked)
        answer = property_menu::Rename{};
    const std::string remove = "Remove " + std::string(p.property);
    if (menu_row({.leading = Leading::of_icon(builtin_icon_or_none("trash")),
                  .kit = kit,
                  .label = remove,
                  .danger = true})
            .first.clicked)
        answer = property_menu::Remove{};
    inset_divider(kit, 8.0f);
    section_title(kit, "TYPE", 10.0f);

    const Id field = id_with(p.popup, "field");
    bool& focused_once = g.memory().get_or_insert<bool>(id_with(field, "focused"), false);
    if (!focused_once) {
        g.request_focus(field);
        focused_once = true;
    }
    const EditResponse r =
        text_input({.kit = kit, .id = field, .buffer = p.query, .placeholder = "Search types"});
    const std::vector<std::size_t> matches = matching_kinds(p.kinds, p.query);
    const bool enter = enter_submitted(r) || (r.has_focus && consume_key_pressed(Key::Enter));
    if (enter && !matches.empty() && p.kinds[matches.front()].key != p.current)
        answer = property_menu::SetType{p.kinds[matches.front()].key};
    allocate_rect(available_width(), 4.0f);

    if (matches.empty()) {
        hint_text(kit, "No type by that name.", kit.theme.text_faint, Icon{});
        return;
    }
    const bool grouped = trim_query_blanks(p.query).empty();
    const float height = std::min(p.list_height, static_cast<float>(matches.size()) * 34.0f);
    ImGui::BeginChild(static_cast<ImGuiID>(id_with(p.popup, "list")),
                      ImVec2(available_width(), height), false, ImGuiWindowFlags_NoBackground);
    for (std::size_t k = 0; k < matches.size(); ++k) {
        const PropertyKindEntry& kind = p.kinds[matches[k]];
        if (grouped && k > 0 && p.kinds[matches[k - 1]].group != kind.group)
            inset_divider(kit, 8.0f);
        ImGui::PushID(static_cast<int>(matches[k]));
        const bool current = kind.key == p.current;
        if (menu_row({.leading = Leading::of_icon(kind.icon),
                      .kit = kit,
                      .label = kind.label,
                      .selected = current})
                .first.clicked &&
            !current)
            answer = property_menu::SetType{kind.key};
        ImGui::PopID();
    }
    ImGui::EndChild();
}

}  // namespace tavrik
