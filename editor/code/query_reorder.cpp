#include "editor/code/query_reorder.h"

#include <optional>

#include "core/markdown/unicode_text.h"

namespace tavrik {

std::vector<std::string> query_items(std::string_view q) {
    std::vector<std::string> items;
    std::optional<std::size_t> start;
    bool complete = false;
    int depth = 0;
    const auto begin_item = [&](std::size_t at) {
        if (!start) {
            start = at;
        } else if (complete) {
            items.emplace_back(mdtext::trim_white(q.substr(*start, at - *start)));
            start = at;
        } else {
            return;
        }
        complete = false;
    };
    for (std::size_t i = 0; i < q.size();) {
        const char c = q[i];
        if (c == ';') {
            const std::size_t nl = q.find('\n', i);
            i = nl == std::string_view::npos ? q.size() : nl;
            continue;
        }
        if (c == '"') {
            if (depth == 0) begin_item(i);
            std::size_t j = i + 1;
            while (j < q.size() && q[j] != '"') j += q[j] == '\\' ? 2 : 1;
            i = std::min(j + 1, q.size());
            if (depth == 0) complete = true;
            continue;
        }
        if (c == '(' || c == '[') {
            if (depth == 0) begin_item(i);
            ++depth;
        } else if (c == ')' || c == ']') {
            if (depth > 0 && --depth == 0) complete = true;
        }
        ++i;
    }
    if (start) items.emplace_back(mdtext::trim_white(q.substr(*start)));
    return items;
}

std::string reorder_query(std::string_view query) {
    const auto items = query_items(query);
    std::string out;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!out.empty()) out.push_back('\n');
        out += *it;
    }
    return out;
}

}  // namespace tavrik
