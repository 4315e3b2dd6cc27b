#include "ui/views/view_parts/weighted_rows.h"

#include <algorithm>

namespace tavrik {

std::vector<std::vector<RowExtent>> weighted_rows(std::span<const float> weights, std::size_t k, float width,
                                                  float gap) {
    k = std::max<std::size_t>(k, 1);
    std::vector<std::vector<RowExtent>> rows;
    for (std::size_t first = 0; first < weights.size(); first += k) {
        const std::span<const float> row = weights.subspan(first, std::min(k, weights.size() - first));
        const float room = std::max(width - gap * static_cast<float>(row.size() - 1), 0.0f);
        float sum = 0.0f;
        for (float w : row) sum += w;
        std::vector<RowExtent> out;
        for (std::size_t j = 0; j < row.size(); ++j) {
            const float extent = sum > 0.0f ? room * row[j] / sum : 0.0f;
            const float start = j == 0 ? 0.0f : out.back().start + out.back().extent + gap;
            out.push_back({start, extent});
        }
        rows.push_back(std::move(out));
    }
    return rows;
}

}  // namespace tavrik
