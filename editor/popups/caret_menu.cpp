#include "editor/popups/caret_menu.h"

#include <algorithm>

#include "editor/popups/popup_panel.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

Id caret_menu_id(CaretMenu menu) {
    return make_id(menu == CaretMenu::Slash ? "slash-menu" : "link-menu");
}

float caret_menu_height(CaretMenu menu, std::size_t rows) {
    if (menu == CaretMenu::Slash)
        return rows == 0 ? 56.0f : 44.0f * static_cast<float>(std::min<std::size_t>(rows, 7)) + 12.0f;
    return rows == 0 ? 42.0f : 30.0f * static_cast<float>(std::min<std::size_t>(rows, 8)) + 12.0f;
}

ImVec2 caret_menu_origin(CaretMenu menu, const ImRect& caret, std::size_t rows, const ImRect& screen) {
    const float h = caret_menu_height(menu, rows);
    float y = caret.Max.y + 6.0f;
    if (y + h > screen.Max.y - 8.0f) y = caret.Min.y - 6.0f - h;
    const float keep_free = menu == CaretMenu::Slash ? 328.0f : 368.0f;
    float x = std::min(caret.Min.x - 8.0f, screen.Max.x - keep_free);
    x = std::max(x, screen.Min.x + 8.0f);
    return {x, y};
}

CaretMenuFrame caret_menu_popup(CaretMenu menu, const Theme& theme, const ImRect& caret,
                                std::size_t rows, const std::function<bool()>& content) {
    const ImVec2 size = gui().screen_size();
    const ImRect screen(0.0f, 0.0f, size.x, size.y);
    bool outcome = false;
    PopupOptions o;
    o.theme = &theme;
    o.id = caret_menu_id(menu);
    o.pos = caret_menu_origin(menu, caret, rows, screen);
    o.margin = 6;
    o.radius = 10;
    const PopupResult r = popup_panel(o, [&] { outcome = content && content(); });
    // The editor keeps its keyboard focus while the pointer presses on the menu.
    remember_area_rect(o.id, r.rect);
    CaretMenuFrame out;
    out.rect = r.rect;
    if (!outcome) {
        const std::optional<ImVec2> at = pointer_pressed_at();
        out.dismissed = at && screen.Contains(*at) && !r.rect.Contains(*at);
    }
    return out;
}

}  // namespace tavrik
