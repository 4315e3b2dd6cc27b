#include "ui/kit/widgets/list_builders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrik {

bool list_filter_matches(std::string_view query, std::string_view label) {
    if (query.empty()) return true;
    return lower_text(label).find(query) != std::string::npos;
}

std::vector<std::pair<float, float>> pdf_page_sizes(std::span<const PdfPageBox> pages) {
    constexpr float kTiny = 1.0f / 4096.0f;
    constexpr float kA4Width = 595.2756f;
    constexpr float kA4Height = 841.8898f;
    auto extent = [](float a, float b) {
        float lo = std::numeric_limits<float>::infinity();
        float hi = -std::numeric_limits<float>::infinity();
        for (float v : {a, b}) {
            if (std::isnan(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;  // -inf when both are NaN
    };
    std::vector<std::pair<float, float>> sizes;
    sizes.reserve(pages.size());
    for (const auto& page : pages) {
        float w = extent(page.box[0], page.box[2]);
        float h = extent(page.box[1], page.box[3]);
        if (!(w > kTiny) || !(h > kTiny)) {
            w = kA4Width;
            h = kA4Height;
        } else {
            w = std::max(w, 1.0f);
            h = std::max(h, 1.0f);
        }
        int turn = ((page.rotation % 360) + 360) % 360;
        if (turn == 90 || turn == 270) std::swap(w, h);
        sizes.emplace_back(w, h);
    }
    return sizes;
}

std::vector<bool> diff_context_lines(const std::vector<bool>& changed, std::size_t first,
                                     std::size_t end) {
    std::vector<bool> flags;
    if (end <= first) return flags;
    flags.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) {
        bool near = false;
        if (!changed.empty()) {
            std::size_t lo = i >= 3 ? i - 3 : 0;
            std::size_t hi = std::min(changed.size() - 1, i + 3);
            for (std::size_t j = lo; j <= hi && !near; ++j) near = changed[j];
        }
        flags.push_back(near);
    }
    return flags;
}

LaneSizes lane_sizes(float available, std::size_t lane_count) {
    const float n = static_cast<float>(std::max<std::size_t>(lane_count, 1));
    LaneSizes s;
    s.lane = std::clamp((available + 14.0f) / n - 14.0f, 272.0f, 360.0f);
    s.board = (s.lane + 14.0f) * static_cast<float>(lane_count) - 14.0f;
    return s;
}

}  // namespace tavrik
