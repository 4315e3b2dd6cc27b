#include "ui/shell/panels/panel_column.h"

#include <algorithm>

#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

float panel_column_width() { return std::max(available_width() - 12.0f, 40.0f); }

void in_panel_column(const std::function<void()>& content) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const float saved = w->WorkRect.Max.x;
    w->WorkRect.Max.x = w->DC.CursorPos.x + panel_column_width();
    content();
    w->WorkRect.Max.x = saved;
}

void panel_space(float height) { allocate_rect(1.0f, height); }

}  // namespace tavrik
