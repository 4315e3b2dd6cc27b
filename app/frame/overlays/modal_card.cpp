#include "app/frame/overlays/modal_card.h"

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {

ImRect begin_modal_card(const std::string& window_id, const Theme& theme, float width, float height) {
    const ImVec2 screen = gui().screen_size();
    const ImRect card((screen.x - width) / 2, (screen.y - height) / 2, (screen.x + width) / 2, (screen.y + height) / 2);
    begin_front_window(window_id.c_str(), card);
    fill(ImGui::GetWindowDrawList(), card, 14.0f, theme.bg);
    return card;
}

void end_modal_card() { end_front_window(); }

}  // namespace tavrik
