#include "editor/layout/style_runs.h"

#include <algorithm>

namespace tavrik::note_layout {

std::vector<StyleRun> covering_runs(const std::vector<StyleRun>& parsed, std::size_t size,
                                    const ByteRanges& cuts) {
    std::vector<StyleRun> runs;
    std::size_t at = 0;
    for (const StyleRun& r : parsed) {
        std::size_t s = std::clamp(r.start, at, size), e = std::min(r.end, size);
        if (s > at) runs.push_back({at, s, 0});
        if (e > s) runs.push_back({s, e, r.mask});
        at = std::max(at, e);
    }
    if (at < size) runs.push_back({at, size, 0});
    if (cuts.empty()) return runs;
    std::vector<std::size_t> points;
    for (auto [s, e] : cuts) {
        points.push_back(s);
        points.push_back(e);
    }
    std::sort(points.begin(), points.end());
    std::vector<StyleRun> out;
    for (const StyleRun& r : runs) {
        std::size_t s = r.start;
        for (std::size_t c : points) {
            if (c > s && c < r.end) {
                out.push_back({s, c, r.mask});
                s = c;
            }
        }
        out.push_back({s, r.end, r.mask});
    }
    return out;
}

}  // namespace tavrik::note_layout
