#include "ui/shell/chrome/title_layout.h"

#include <algorithm>
#include <string>

namespace tavrik {

TitleLayout title_bar_layout(const TitleLayoutInput& in) {
    TitleLayout out;
    const ImRect& bar = in.bar;
    const float line = (bar.Min.y + bar.Max.y) * 0.5f;
    auto button_at = [&](float left, float width) { return ImRect(left, line - 13.0f, left + width, line + 13.0f); };

    out.sidebar_toggle = button_at(bar.Min.x + 8.0f, 26.0f);
    for (int i = 0; i < 3; ++i) {
        const float left = bar.Max.x - 124.0f + 40.0f * static_cast<float>(i);
        out.window_buttons[i] = ImRect(left, bar.Min.y, left + 40.0f, bar.Max.y);
    }
    float tools_end = bar.Max.x - 128.0f;
    if (in.panels_button) {
        out.panels = button_at(bar.Max.x - 128.0f - 26.0f, 26.0f);
        tools_end = out.panels->Min.x - 2.0f;
    }
    for (std::size_t k = 0; k < in.tools; ++k) {
        const float right = tools_end - 28.0f * static_cast<float>(in.tools - 1 - k);
        out.tools.push_back(button_at(right - 26.0f, 26.0f));
    }

    float limit = bar.Max.x - 128.0f;
    if (!out.tools.empty()) limit = out.tools.front().Min.x - 4.0f;
    else if (out.panels) limit = out.panels->Min.x - 4.0f;
    const float left_slot = in.left_items ? 28.0f * static_cast<float>(in.left_items) + 4.0f : 0.0f;
    const float right_slot = in.right_items ? 28.0f * static_cast<float>(in.right_items) + 4.0f : 0.0f;
    float width = std::clamp(0.42f * bar.GetWidth(), 260.0f, 620.0f);
    width = std::min(width, std::max(0.0f, limit - (bar.Min.x + 42.0f) - 16.0f - left_slot - right_slot));
    if (width < 180.0f) return out;
    const float lowest = bar.Min.x + 50.0f + left_slot;
    const float highest = limit - 8.0f - right_slot - width;
    float x = (bar.Min.x + bar.Max.x) * 0.5f - width * 0.5f;
    x = highest < lowest ? lowest : std::clamp(x, lowest, highest);
    out.search = button_at(x, width);
    for (std::size_t k = 0; k < in.left_items; ++k)
        out.left_items.push_back(button_at(x - 2.0f - 28.0f * static_cast<float>(in.left_items - k), 26.0f));
    for (std::size_t k = 0; k < in.right_items; ++k)
        out.right_items.push_back(button_at(x + width + 4.0f + 28.0f * static_cast<float>(k), 26.0f));
    return out;
}

std::string title_badge_text(unsigned count) {
    if (count == 0) return {};
    return count >= 10 ? std::string("9+") : std::to_string(count);
}

}  // namespace tavrik
