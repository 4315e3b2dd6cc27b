#include "core/search/snippets.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/search/term_counts.h"

namespace tavrik {

namespace {

bool is_blank_byte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::vector<Snippet> make_snippets(const SearchEntry& entry,
                                   const std::vector<std::string>& terms) {
    const std::string_view text = entry.text;
    std::vector<Snippet> out;
    std::size_t start = 0;
    while (out.size() < 2 && start < text.size()) {
        std::optional<std::size_t> m;
        for (const std::string& t : terms) {
            const auto at = find_ascii_ci(text, t, start);
            if (at && (!m || *at < *m)) m = at;
        }
        if (!m) break;
        std::size_t line_start = 0;
        if (*m > 0) {
            const std::size_t nl = text.rfind('\n', *m - 1);
            line_start = nl == std::string_view::npos ? 0 : nl + 1;
        }
        const std::size_t nl = text.find('\n', *m);
        const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = text.substr(0, line_end);

        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (const std::string& t : terms) {
            std::size_t p = line_start;
            while (auto at = find_ascii_ci(line, t, p)) {
                ranges.emplace_back(*at, *at + t.size());
                p = *at + std::max<std::size_t>(t.size(), 1);
            }
        }
        std::stable_sort(ranges.begin(), ranges.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::size_t, std::size_t>> merged;
        for (const auto& r : ranges) {
            if (!merged.empty() && r.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, r.second);
            } else {
                merged.push_back(r);
            }
        }
        // A phrase holding a line break matches across the line: show the line from its start.
        const std::size_t first_start = merged.empty() ? *m : merged.front().first;
        const std::size_t last_end = merged.empty() ? *m : merged.back().second;
        std::size_t content_start = line_start;
        while (content_start < line_end && (is_blank_byte(text[content_start]))) ++content_start;
        std::size_t content_end = line_end;
        while (content_end > line_start && is_blank_byte(text[content_end - 1])) --content_end;
        const std::size_t s0 = std::min(first_start, content_start);
        const std::size_t e0 = std::max(std::min(last_end, line_end), content_end);

        std::size_t ws = s0;
        std::size_t we = e0;
        bool lead = false;
        bool trail = false;
        if (e0 - s0 > 140) {
            ws = std::max(s0, first_start >= 46 ? first_start - 46 : 0);
            we = std::min(e0, ws + 140);
            while (ws > 0 && (static_cast<unsigned char>(text[ws]) & 0xC0) == 0x80) --ws;
            while (we < text.size() && (static_cast<unsigned char>(text[we]) & 0xC0) == 0x80) ++we;
            lead = ws > s0;
            trail = we < e0;
        }
        Snippet s;
        const std::size_t mark = lead ? 3 : 0;
        if (lead) s.text = "\u2026";
        s.text += text.substr(ws, we - ws);
        if (trail) s.text += "\u2026";
        for (const auto& r : merged) {
            if (r.first >= ws && r.second <= we)
                s.highlights.emplace_back(r.first - ws + mark, r.second - ws + mark);
        }
        s.position = *m;
        out.push_back(std::move(s));
        start = line_end + 1;
    }
    return out;
}

}  // namespace tavrik
