#include "ui/shell/item_cards/preview_lines.h"

#include "core/markdown/unicode_text.h"

namespace tavrik {

std::vector<std::string> preview_lines(std::string_view body) {
    std::vector<std::string> out;
    bool started = false;
    while (!body.empty()) {
        const std::size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = mdtext::trim_white(line);
        if (!started && (line.empty() || line.front() == '#')) continue;
        started = true;
        out.emplace_back(line);
    }
    return out;
}

}  // namespace tavrik
