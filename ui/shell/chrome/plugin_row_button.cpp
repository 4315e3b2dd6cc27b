#include "ui/shell/chrome/plugin_row_button.h"

#include <string>

#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

bool plugin_row_button(PluginRowState& row, const KitContext& kit, std::string_view key, std::string_view label,
                       Icon icon, std::string_view hint) {
    const float width = row.compact ? 28.0f : text_width(kit, label, 13.0f, 600.0f) + 50.0f;
    const ImRect rect(row.right - width, row.middle_y - 14.0f, row.right, row.middle_y + 14.0f);
    row.right = rect.Min.x - 8.0f;
    const Id id = id_with(id_with(make_id("plugin-button"), key), label);
    if (row.compact) {
        Response r = icon_button(kit.theme, rect, id, icon);
        show_tooltip(kit, r, hint);
        return r.clicked;
    }
    return kit_button(kit, rect, id, icon, label, Tone::Plain).clicked;
}

}  // namespace tavrik
