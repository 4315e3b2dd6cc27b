#include "editor/code/line_lists.h"

#include <limits>

namespace tavrik {

std::optional<std::uint64_t> shift_line(std::uint64_t x, const LineShift& s) {
    if (s.e >= s.d) {
        const std::uint64_t grow = s.e - s.d;
        if (x > std::numeric_limits<std::uint64_t>::max() - grow) return std::nullopt;
        return x + grow;
    }
    const std::uint64_t shrink = s.d - s.e;
    if (x < shrink) return std::nullopt;
    return x - shrink;
}

std::optional<std::uint64_t> move_line(std::uint64_t x, const LineShift& s) {
    if (x < s.c) return x;
    if (x < s.d) return std::nullopt;
    return shift_line(x, s);
}

std::optional<LineGroupItem> move_item(const LineGroupItem& item, const LineShift& s) {
    LineGroupItem out = item;
    const std::uint64_t a = item.first_line;
    const std::uint64_t b = item.last_line;
    if (b <= s.c) return out;
    if (a >= s.d) {
        auto na = shift_line(a, s);
        auto nb = shift_line(b, s);
        if (!na || !nb) return std::nullopt;
        out.first_line = *na;
        out.last_line = *nb;
        return out;
    }
    if (a <= s.c && b >= s.d) {
        auto nb = shift_line(b, s);
        if (!nb) return std::nullopt;
        out.last_line = *nb;
        return out;
    }
    return std::nullopt;
}

std::optional<std::vector<MarkedRun>> carry_marked_runs(const std::vector<MarkedRun>& runs,
                                                        std::uint64_t c, std::uint64_t d,
                                                        std::uint64_t e) {
    const LineShift s{c, d, e};
    std::vector<MarkedRun> out;
    out.reserve(runs.size());
    for (const auto& run : runs) {
        auto line = move_line(run.line, s);
        if (!line) return std::nullopt;
        out.push_back({run.text, *line});
    }
    return out;
}

}  // namespace tavrik
