#include "editor/code/syntax_class.h"

#include <algorithm>
#include <string_view>

namespace tavrik {

HighlightSpans spans_by_line(std::string_view text, const std::vector<RawSpan>& spans) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    auto lines = std::make_shared<CodeSpans>(starts.size());
    const auto line_end = [&](std::size_t line) {
        return line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
    };
    for (const RawSpan& span : spans) {
        std::size_t s = std::min(span.start, text.size());
        const std::size_t e = std::min(span.end, text.size());
        if (s >= e) continue;
        std::size_t line =
            static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), s) - starts.begin()) - 1;
        while (line < starts.size()) {
            const std::size_t end = std::min(e, line_end(line));
            if (s < end)
                (*lines)[line].push_back({static_cast<std::uint32_t>(s - starts[line]),
                                          static_cast<std::uint32_t>(end - starts[line]), span.cls});
            if (e <= line_end(line) + 1 || line + 1 >= starts.size()) break;
            ++line;
            s = starts[line];
        }
    }
    return lines;
}

}  // namespace tavrik
