#include "ui/kit/dialog/dialog_list.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"

namespace tavrik {

namespace {

// The height item_row gives a row without chips that can't be clicked.
float row_height(const KitContext& kit, const DialogItem& row, float w) {
    const float detail =
        row.tag.empty() ? 0.0f : width_of(face_text(kit, row.tag, 12.0f, 450.0f, kit.theme.text_faint, 0.45f * w)) + 16.0f;
    const float wrap = std::max(w - 42.0f - 14.0f - detail, 60.0f);
    return std::max(height_of(plain_text(row.label, 13.0f, kit.theme.text, wrap)) + 20.0f, 40.0f);
}

}  // namespace

Id dialog_list_height_id(std::string_view dialog) { return id_with(make_id("dialog-list-height"), dialog); }

float dialog_list_box(const KitContext& kit, std::span<const DialogItem> rows) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    const float w = available_width();
    const ImRect top = allocate_rect(w, 4.0f);
    for (const DialogItem& row : rows) {
        // Rows out of sight take their height unpainted: a long list stays cheap.
        if (skip_if_hidden(row_height(kit, row, w))) continue;
        const bool warning = row.tag_style == static_cast<std::uint8_t>(Tone::Danger);
        ImGui::PushID(&row);
        item_row(kit, ItemRow{.icon = row.icon,
                              .title = row.label,
                              .chips = {},
                              .detail = row.tag.empty() ? std::nullopt : std::optional<std::string_view>(row.tag),
                              .icon_tint = warning ? t.danger : t.text_muted,
                              .clickable = false});
        ImGui::PopID();
    }
    const ImRect bottom = allocate_rect(w, 4.0f);
    dl->ChannelsSetCurrent(0);
    // paint_panel: chrome faded with the UI's opacity, a 1-point border, radius 9.
    paint_panel(kit, ImRect(top.Min, bottom.Max));
    dl->ChannelsMerge();
    return bottom.Max.y - top.Min.y;
}

DialogListDrawn dialog_list(const KitContext& kit, const DialogListFrame& f) {
    DialogListDrawn out;
    const float start = ImGui::GetCursorScreenPos().y;
    if (!f.rows.empty()) {
        if (f.heading) {
            allocate_rect(f.width, 6.0f);
            section_title(kit, *f.heading, 0.0f);
        } else {
            allocate_rect(f.width, 14.0f);
        }
        if (f.room < f.list_height) {
            const ImRect list = allocate_rect(f.width, f.room);
            const ImRect area(list.Min.x - 6.0f, list.Min.y, list.Max.x + 6.0f, list.Max.y);
            child_region(area, id_with(make_id("dialog-list"), f.id), {.scroll_y = true, .padding = {6.0f, 0.0f}},
                         [&] { out.list_height = dialog_list_box(kit, f.rows); });
        } else {
            out.list_height = dialog_list_box(kit, f.rows);
        }
        out.rows_height = ImGui::GetCursorScreenPos().y - start;
    }
    float end = ImGui::GetCursorScreenPos().y;
    if (f.body) {
        allocate_rect(f.width, 14.0f);
        ImGui::BeginGroup();
        (*f.body)();
        ImGui::EndGroup();
        end = std::max(ImGui::GetItemRectMax().y, end + 14.0f);
    }
    out.height = end - start;
    GuiContext& g = gui();
    if (std::fabs(out.height - f.kept_height) > 0.5f) {
        g.memory().insert<float>(f.memory_id, out.height);
        g.request_repaint();
    }
    if (!f.rows.empty()) g.memory().insert<float>(dialog_list_height_id(f.id), out.list_height);
    return out;
}

}  // namespace tavrik
