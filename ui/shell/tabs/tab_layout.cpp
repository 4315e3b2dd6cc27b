#include "ui/shell/tabs/tab_layout.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

std::size_t TabLayout::hidden() const { return total - widths.size(); }

float natural_tab_width(float title_width) {
    return std::clamp(std::min(title_width, 220.0f) + 66.0f, 110.0f, 220.0f);
}

float strip_wheel_delta(float dx, float dy) { return std::fabs(dx) > std::fabs(dy) ? dx : dy; }

TabLayout layout_tabs(const TabLayoutInput& in, TabStripScroll& scroll) {
    TabLayout out;
    const std::size_t count = in.natural.size();
    out.total = count;
    out.x0 = in.left + 8.0f;
    const float available = std::max(0.0f, in.right - out.x0 - 44.0f);
    float total = 0.0f;
    for (float w : in.natural) total += w;
    if (count > 1) total += tab_gap * static_cast<float>(count - 1);
    const float scale = total > 0.0f && total > available ? available / total : 1.0f;
    const bool fits = std::all_of(in.natural.begin(), in.natural.end(),
                                  [&](float w) { return w * scale >= std::min(w, 150.0f); });
    if (fits) {
        for (float w : in.natural) out.widths.push_back(w * scale);
        return out;
    }

    out.overflow = true;
    const float room = std::max(0.0f, available - 64.0f);
    auto fitting = [&](float per_tab) {
        auto n = static_cast<std::size_t>(std::floor((room + tab_gap) / per_tab));
        return std::max<std::size_t>(1, std::min(count, n));
    };
    std::size_t n = fitting(152.0f);
    auto width_for = [&](std::size_t k) { return (room - tab_gap * static_cast<float>(k - 1)) / static_cast<float>(k); };
    float w = width_for(n);
    if (w > 220.0f) {
        n = std::min(n + 1, fitting(112.0f));
        w = width_for(n);
    }

    std::size_t first = scroll.first;
    // A new current tab, or a strip that now holds fewer or more tabs (the pane was split or the
    // window resized), brings the current tab into view.
    if (in.current && (scroll.seen_tab != in.current_id || scroll.shown != n)) {
        if (*in.current < first) first = *in.current;
        else if (*in.current >= first + n) first = *in.current + 1 - n;
    }
    scroll.wheel += in.wheel_delta;
    while (scroll.wheel >= tab_wheel_step) {
        scroll.wheel -= tab_wheel_step;
        if (first > 0) --first;
    }
    while (scroll.wheel <= -tab_wheel_step) {
        scroll.wheel += tab_wheel_step;
        ++first;
    }
    first = std::min(first, count - n);
    scroll.first = first;
    scroll.shown = n;
    scroll.seen_tab = in.current ? in.current_id : std::nullopt;

    out.first = first;
    out.widths.assign(n, std::min(w, 220.0f));
    return out;
}

}  // namespace tavrik
