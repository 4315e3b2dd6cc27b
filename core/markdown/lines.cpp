#include "core/markdown/lines.h"

#include <algorithm>

namespace tavrik::markdown {

std::vector<LineRange> split_lines(std::string_view text) {
    std::vector<LineRange> lines;
    split_lines_into(text, lines);
    return lines;
}

void split_lines_into(std::string_view text, std::vector<LineRange>& lines) {
    lines.clear();
    if (text.find('\r') == std::string_view::npos) {
        // Only "\n" breaks lines: find them with memchr, in one pass (a reused vector keeps its
        // room; counting first would read the text twice).
        std::size_t start = 0;
        for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', start)) {
            lines.push_back({start, nl});
            start = nl + 1;
        }
        lines.push_back({start, text.size()});
        return;
    }
    std::size_t count = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++count;
        } else if (text[i] == '\r') {
            ++count;
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    lines.reserve(count);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back({start, i});
            start = i + 1;
        } else if (text[i] == '\r') {
            lines.push_back({start, i});
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    lines.push_back({start, text.size()});
}

std::size_t line_of(const std::vector<LineRange>& lines, std::size_t pos) {
    auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                               [](std::size_t p, const LineRange& l) { return p < l.start; });
    if (it == lines.begin()) return 0;
    return static_cast<std::size_t>(it - lines.begin()) - 1;
}

}  // namespace tavrik::markdown
