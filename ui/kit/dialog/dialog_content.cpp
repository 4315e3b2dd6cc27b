#include "ui/kit/dialog/dialog_content.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "ui/kit/dialog/dialog_list.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/placed_panels.h"

namespace tavrik {
namespace {

// Until the list has been measured: an information row of one line.
constexpr float estimated_row_height = 40.0f;

Id extra_height_id(std::string_view title) {
    return id_with(make_id("dialog-body"), title);
}

void body_parts(const KitContext& kit, const DialogView& view, const DialogBodyPlan& plan,
                float width) {
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    // The rows and the caller's content, measured as one; the content's own share (with its
    // 14-point gap) is kept for the plan of the next frame.
    const Id middle = id_with(make_id("dialog-middle"), view.title);
    const float* kept = g.memory().get<float>(middle);
    const DialogListDrawn drawn = dialog_list(
        kit, DialogListFrame{.id = view.title,
                             .rows = view.items,
                             .heading = view.items_heading,
                             .body = view.extra ? &view.extra : nullptr,
                             .room = plan.scroll == DialogScroll::ListOnly ? plan.list_height : FLT_MAX,
                             .list_height = dialog_list_height(view.title, view.items),
                             .width = width,
                             .kept_height = kept ? *kept : 0.0f,
                             .memory_id = middle});
    if (view.extra) {
        const float extra = drawn.height - drawn.rows_height;
        float& kept_extra = g.memory().get_or_insert<float>(extra_height_id(view.title), 0.0f);
        if (std::fabs(kept_extra - extra) > 0.5f) {
            kept_extra = extra;
            g.request_repaint();
        }
    }
    if (view.error) {
        allocate_rect(width, 12.0f);
        GalleyPtr text =
            face_text(kit, *view.error, 13.0f, 450.0f, t.danger, std::max(60.0f, width - 44.0f));
        const ImRect box = allocate_rect(width, height_of(text) + 20.0f);
        ImDrawList* dl = region_painter();
        fill(dl, box, 8.0f, t.danger.scaled(0.12f));
        outline(dl, box, 8.0f, 1.0f, t.danger.scaled(0.35f));
        draw_text(dl, text, {box.Min.x + 12.0f, box.Min.y + 10.0f}, t.danger);
    }
    if (view.footnote) {
        allocate_rect(width, 12.0f);
        GalleyPtr text = dialog_text(kit, *view.footnote, 12.0f, 450.0f, t.text_faint, width);
        const ImRect at = allocate_rect(width, height_of(text));
        draw_text(region_painter(), text, at.Min, t.text_faint);
    }
}

}  // namespace

GalleyPtr dialog_text(const KitContext& kit, std::string_view text, float size, float weight,
                      Color32 colour, float wrap) {
    const TextSpan span{.text = text, .color = colour, .weight = weight};
    return text_galley(kit, std::span<const TextSpan>(&span, 1), unlimited_rows, size, wrap);
}

float dialog_list_height(std::string_view title, std::span<const DialogItem> items) {
    if (items.empty()) return 0.0f;
    if (const float* measured = gui().memory().get<float>(dialog_list_height_id(title))) return *measured;
    return estimated_row_height * static_cast<float>(items.size()) + 8.0f;
}

float dialog_extra_height(std::string_view title) {
    const float* kept = gui().memory().get<float>(extra_height_id(title));
    return kept ? *kept : 0.0f;
}

void dialog_content(const KitContext& kit, const DialogView& view, const DialogBodyPlan& plan,
                    const ImRect& given) {
    // A child region of no height would take all the room left.
    const ImRect rect(given.Min, ImVec2(given.Max.x, std::max(given.Max.y, given.Min.y + 1.0f)));
    if (plan.scroll == DialogScroll::WholeBody) {
        const ImRect area(rect.Min.x - 6.0f, rect.Min.y, rect.Max.x + 6.0f, rect.Max.y);
        child_region(area, id_with(make_id("dialog-all"), view.title),
                     {.scroll_y = true, .padding = {6.0f, 0.0f}},
                     [&] { body_parts(kit, view, plan, rect.GetWidth()); });
        return;
    }
    placed_ui(rect, [&] { body_parts(kit, view, plan, rect.GetWidth()); });
}

}  // namespace tavrik
