#include "core/history/line_diff.h"

#include <unordered_map>

namespace tavrik {

std::vector<DiffRun> diff_lines(std::span<const std::string_view> a,
                                std::span<const std::string_view> b,
                                DiffClock::time_point deadline) {
    std::unordered_map<std::string_view, std::uint32_t> numbers;
    numbers.reserve(a.size() + b.size());
    auto intern = [&numbers](std::span<const std::string_view> lines) {
        std::vector<std::uint32_t> out;
        out.reserve(lines.size());
        for (std::string_view line : lines) {
            auto [it, added] = numbers.try_emplace(line, static_cast<std::uint32_t>(numbers.size()));
            out.push_back(it->second);
        }
        return out;
    };
    const std::vector<std::uint32_t> na = intern(a);
    const std::vector<std::uint32_t> nb = intern(b);
    return diff_sequences(na, nb, deadline);
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

}  // namespace tavrik
