#include "ui/kit/dialog/dialog_layout.h"

#include <algorithm>

namespace tavrik {

float dialog_card_width(float window_width, bool has_items, bool any_tag, float buttons_width) {
    const float natural = std::max(!has_items ? 400.0f : any_tag ? 520.0f : 460.0f, buttons_width + 2.0f * dialog_margin);
    return std::max(std::min(natural, window_width - 48.0f), 280.0f);
}

namespace {

float items_part(const DialogBodyParts& p) {
    return p.has_items ? (p.has_items_heading ? 34.0f : 14.0f) + p.list_height : 0.0f;
}

}  // namespace

float dialog_body_natural(const DialogBodyParts& p) {
    float h = items_part(p);
    if (p.has_error) h += p.error_height + 20.0f + 12.0f;
    h += p.extra_height;
    if (p.has_footnote) h += p.footnote_height + 12.0f;
    return h;
}

DialogBodyPlan plan_dialog_body(float window_height, float header_height,
                                const DialogBodyParts& p) {
    DialogBodyPlan plan;
    plan.natural = dialog_body_natural(p);
    const float room =
        std::max(60.0f, window_height - 48.0f - (header_height + dialog_margin) - 76.0f);
    plan.list_height = p.list_height;
    if (plan.natural <= room) {
        plan.height = plan.natural;
        return plan;
    }
    const float others = plan.natural - p.list_height;
    plan.height = room;
    if (p.has_items && room - others >= 120.0f) {
        plan.scroll = DialogScroll::ListOnly;
        plan.list_height = room - others;
    } else {
        plan.scroll = DialogScroll::WholeBody;
    }
    return plan;
}

float dialog_card_height(float header_height, float body_height) {
    return dialog_margin + header_height + body_height + dialog_margin + dialog_button_height +
           dialog_margin;
}

float dialog_button_width(float label_width) {
    return std::max(std::min(label_width, 400.0f) + 28.0f, 84.0f);
}

}  // namespace tavrik
