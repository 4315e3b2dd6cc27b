#include "ui/kit/popups/panel_pin_list.h"

#include <algorithm>

#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"

namespace tavrik {

void panel_pin_list(const KitContext& kit, std::span<const PanelEntry> entries,
                    std::span<const std::string> details, std::span<const std::string> pinned,
                    std::optional<std::string_view> current, PanelPickAnswer& answer) {
    section_title(kit, "PANELS", 8.0f);
    bool plugins_headed = false;
    const std::size_t n = std::min(entries.size(), details.size());
    for (std::size_t i = 0; i < n; ++i) {
        const PanelEntry& e = entries[i];
        if (e.plugin && !plugins_headed) {
            inset_divider(kit, 8.0f);
            section_title(kit, "FROM PLUGINS", 8.0f);
            plugins_headed = true;
        }
        const bool is_pinned = std::find(pinned.begin(), pinned.end(), e.id) != pinned.end();
        std::optional<RowText> detail;
        if (!details[i].empty()) detail = RowText{details[i], std::nullopt};
        ImGui::PushID(static_cast<int>(i));
        const auto [row, pin] = menu_row(
            {.detail = detail,
             .trailing = RowTrailing{builtin_icon("pin").value_or(Icon{}), is_pinned,
                                     is_pinned ? "Unpin from the tab bar" : "Pin to the tab bar"},
             .leading = Leading::of_icon(e.icon),
             .kit = kit,
             .label = e.label,
             .selected = current && *current == e.id});
        ImGui::PopID();
        if (pin)
            answer = panel_pick::SetPinned{e.id, !is_pinned};
        else if (row.clicked)
            answer = panel_pick::Open{e.id};
    }
}

}  // namespace tavrik
