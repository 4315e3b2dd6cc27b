#include "core/markdown/waypoint_range.h"

#include "shared/ascii_trim.h"

namespace tavrik {

namespace {

constexpr std::string_view SINGLE = "%% Waypoint %%";

}  // namespace

std::optional<WaypointRange> find_waypoint(std::string_view text) {
    if (text.find("Waypoint %%") == std::string_view::npos) return std::nullopt;
    char fence = 0;
    std::optional<std::size_t> begun;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
        std::size_t content_end = line_end;
        if (content_end > start && text[content_end - 1] == '\r') --content_end;
        const std::string_view line = trim_ascii_space(text.substr(start, content_end - start));
        if (line.size() >= 3 && (line.starts_with("```") || line.starts_with("~~~"))) {
            if (!fence) {
                fence = line[0];
            } else if (fence == line[0]) {
                fence = 0;
            }
        } else if (!fence) {
            if (!begun) {
                if (line == waypoint_begin_line) {
                    begun = start;
                } else if (line == SINGLE) {
                    return WaypointRange{start, content_end};
                }
            } else if (line == waypoint_end_line) {
                return WaypointRange{*begun, content_end};
            }
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return std::nullopt;
}

}  // namespace tavrik
