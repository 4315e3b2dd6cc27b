#include "editor/layout/style_runs.h"

#include <algorithm>
#include <span>

namespace tavrik::note_layout {

std::vector<StyleRun> covering_runs(const std::vector<StyleRun>& parsed, std::size_t size,
                                    const ByteRanges& cuts) {
    return covering_runs(parsed, 0, size, cuts);
}

std::vector<StyleRun> covering_runs(const std::vector<StyleRun>& parsed, std::size_t from, std::size_t size,
                                    const ByteRanges& cuts) {
    std::vector<StyleRun> runs;
    std::size_t at = from;
    // The parser's runs come in order and don't overlap: those ending by `from` are passed over.
    auto first = std::partition_point(parsed.begin(), parsed.end(), [&](const StyleRun& r) { return r.end <= from; });
    for (const StyleRun& r : std::span(first, parsed.end())) {
        if (r.start >= size) break;
        std::size_t s = std::clamp(r.start, at, size), e = std::min(r.end, size);
        if (s > at) runs.push_back({at, s, 0});
        if (e > s) runs.push_back({s, e, r.mask});
        at = std::max(at, e);
    }
    if (at < size) runs.push_back({at, size, 0});
    if (cuts.empty()) return runs;
    std::vector<std::size_t> points;
    for (auto [s, e] : cuts) {
        if (s > from && s < size) points.push_back(s);
        if (e > from && e < size) points.push_back(e);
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
