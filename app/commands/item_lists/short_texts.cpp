#include "app/commands/item_lists/short_texts.h"

#include <algorithm>
#include <cstdio>

namespace tavrik {

std::vector<std::string> slow_frame_span_texts(std::span<const SpanSample> spans, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < std::min(n, spans.size()); ++i) {
        char ms[64];
        std::snprintf(ms, sizeof ms, "%.1f", spans[i].ms);
        out.push_back(std::string(spans[i].name) + " " + ms + " ms");
    }
    return out;
}

std::vector<std::string> repaint_cause_texts(std::span<const DrawCause> causes) {
    std::vector<std::string> out;
    out.reserve(causes.size());
    for (const DrawCause& cause : causes) out.push_back(std::string(cause.file) + ":" + std::to_string(cause.line));
    return out;
}

std::vector<std::string> dashboard_tag_texts(const std::vector<std::string>& tags, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < std::min(n, tags.size()); ++i) out.push_back("#" + tags[i]);
    return out;
}

}  // namespace tavrik
