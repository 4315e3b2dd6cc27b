#include "ui/pages/plugins/detail_section.h"

#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"

namespace tavrik {

void detail_section(const KitContext& kit, std::string_view heading, const std::function<void()>& rows) {
    section_title(kit, heading, 0.0f);
    ImDrawList* dl = region_painter();
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    const float w = available_width();
    const ImRect top = allocate_rect(w, 4.0f);
    rows();
    const ImRect bottom = allocate_rect(w, 4.0f);
    dl->ChannelsSetCurrent(0);
    // paint_panel fades the box with the UI's opacity.
    const ImRect box(top.Min, bottom.Max);
    paint_panel(kit, box);
    dl->ChannelsMerge();
}

void info_row(const KitContext& kit, Icon icon, std::string_view title, std::optional<std::string_view> trailing,
              Color32 tint) {
    item_row(kit, ItemRow{.icon = icon, .title = title, .chips = {}, .detail = trailing, .icon_tint = tint,
                          .clickable = false});
}

}  // namespace tavrik
