#include "app/frame/overlays/board_export_dialog.h"

#include <string>
#include <vector>

#include "app/frame/overlays/board_export.h"
#include "app/frame/overlays/modal_card.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {

BoardExportAnswer board_export_dialog(const KitContext& kit, BoardExportDialog& request, bool has_picked) {
    BoardExportAnswer answer = BoardExportAnswer::Nothing;
    if (modal_backdrop("board-export-backdrop", kit.theme, Layer::Foreground, 0.92f)) answer = BoardExportAnswer::Close;
    if (consume_key_pressed(Key::Escape)) answer = BoardExportAnswer::Close;

    const BoardExportRows rows = board_export_rows(request.format, has_picked);
    const float width = 470.0f;
    const float height = board_export_height(rows);
    const ImRect card = begin_modal_card("##board-export", kit.theme, width, height);

    const float x0 = card.Min.x + 26.0f;
    const float y0 = card.Min.y + 20.0f;
    const float w = width - 52.0f;
    const ImRect content(x0, y0, x0 + w, card.Max.y - 20.0f);
    dialog_heading(kit, "Export the board", "Written to a file of its own, outside the vault.", x0, y0, w - 40.0f);
    if (dialog_close(kit, content, make_id("be-close"))) answer = BoardExportAnswer::Close;

    float y = y0 + 64.0f;
    const ImRect kind_row = form_label_row(kit, content, "Kind", y, w - 92.0f);
    std::vector<std::string> labels;
    for (const ExportFormat& f : kExportFormats) labels.emplace_back(f.label);
    if (std::optional<std::size_t> picked = segmented_choice(kit, kind_row, make_id("be-format"), labels, request.format))
        request.format = *picked;
    y += 42.0f;
    if (rows.picked_only) {
        const ImRect r = form_label_row(kit, content, "Only the cards picked", y, 44.0f);
        toggle_switch(kit, r, make_id("be-picked"), request.selection_only);
        y += 36.0f;
    }
    if (rows.background) {
        const ImRect r = form_label_row(kit, content, "Paint the page behind it", y, 44.0f);
        toggle_switch(kit, r, make_id("be-background"), request.background);
        y += 36.0f;
    }
    if (rows.scale) {
        const ImRect r = form_label_row(kit, content, "Drawn at", y, 150.0f);
        stepper(kit, r, make_id("be-scale"), request.scale, "x", 1.0f, 1.0f, 4.0f);
    }
    if (dialog_action_button(kit, content, make_id("be-write"), *builtin_icon("canvas"), "Export"))
        answer = BoardExportAnswer::Export;
    end_modal_card();
    return answer;
}

}  // namespace tavrik
