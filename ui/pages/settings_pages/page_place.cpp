#include "ui/pages/settings_pages/page_place.h"

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/text_fields.h"

namespace tavrik {

void in_rect(const ImRect& rect, const std::function<void()>& draw) {
    const RegionLayout saved = save_layout();
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->WorkRect = rect;
    w->ContentRegionRect = rect;
    w->DC.CursorPos = rect.Min;
    w->DC.CurrLineSize = ImVec2(0, 0);
    draw();
    restore_layout(saved);
}

std::optional<std::string> text_field_at(const KitContext& kit, const ImRect& rect, Id id, std::string_view value,
                                         std::string_view placeholder) {
    std::optional<std::string> out;
    in_rect(rect, [&] { out = commit_field(kit, id, value, placeholder); });
    return out;
}

}  // namespace tavrik
