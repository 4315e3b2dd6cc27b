#include "ui/looks/onboarding/lightbox_button.h"

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

Color32 lightbox_button_fill(const Theme& theme, bool hovered) {
    return hovered ? theme.lightbox_button.scaled(2.5f) : theme.lightbox_button;
}

bool lightbox_button(const Theme& theme, const ImRect& rect, std::string_view name, Icon icon) {
    const Response r = interact(rect, id_with(make_id("lightbox"), name), Sense::clicks());
    report_widget(r, {.role = AccessRole::Button, .label = std::string(name)});
    point_when_hovered(r);
    ImDrawList* dl = region_painter();
    fill_rect(dl, rect, CornerRadii::same(255.0f), lightbox_button_fill(theme, r.hovered));
    paint_icon(theme.icons, dl, icon, rect, r.hovered ? theme.lightbox_text : theme.lightbox_text.scaled(0.82f),
               18.0f, 20.0f);
    return r.clicked;
}

}  // namespace tavrik
