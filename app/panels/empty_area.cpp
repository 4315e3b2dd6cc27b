#include "app/panels/empty_area.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

std::pair<double, double> empty_row_progress(double seconds, std::size_t row) {
    const double t = seconds - 4.45 - 0.07 * static_cast<double>(row);
    const double p = std::clamp(2.0 * t, 0.0, 1.0);
    const double e = 1.0 - std::pow(1.0 - p, 3.0);
    return {p, e};
}

EmptyAreaLayout empty_area_layout(const AreaBox& area, double seconds) {
    EmptyAreaLayout out;
    const float size = std::clamp(0.42f * area.width, 220.0f, 380.0f);
    const float centre_x = area.x + area.width / 2.0f;
    const float centre_y = area.y + area.height / 2.0f - 64.0f;
    out.greeting = {centre_x - size / 2.0f, centre_y - 0.42f * size / 2.0f, size, 0.42f * size};
    out.wants_repaint = seconds < 5.23;
    const float first_top = out.greeting.y + out.greeting.height + 34.0f;
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        const auto [p, e] = empty_row_progress(seconds, i);
        EmptyRowLayout& row = out.rows[i];
        const float top = first_top + 36.0f * static_cast<float>(i) + static_cast<float>((1.0 - e) * 10.0);
        row.box = {centre_x - 150.0f, top, 300.0f, 34.0f};
        row.opacity = p > 0.0 ? static_cast<float>(e) : 0.0f;
        row.clickable = p > 0.0 && e > 0.5;
    }
    return out;
}

}  // namespace tavrik
