#include "ui/shell/palette/tag_prefix.h"

#include <algorithm>

#include "shared/text_case.h"
#include "shared/utf8.h"

namespace tavrik {

std::size_t tag_prefix_length(std::span<const std::string> tags, std::string_view query, std::size_t start) {
    std::size_t best = start;
    for (const std::string& tag : tags) {
        const std::size_t n = tag.size();
        if (n > query.size() || n <= best) continue;
        if (n < query.size() && is_utf8_continuation(query[n])) continue;
        if (n < query.size() && query[n] != ' ') continue;
        if (lower_text(query.substr(0, n)) == lower_text(tag)) best = n;
    }
    return best;
}

}  // namespace tavrik
