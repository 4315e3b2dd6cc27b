#include "ui/shell/tabs/tab_list_filter.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/unicode_text.h"
#include "shared/text_case.h"

namespace tavrik {

namespace {

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    std::size_t start = std::string_view::npos;
    while (i <= text.size()) {
        std::size_t at = i;
        bool space = true;
        if (i < text.size()) space = mdtext::is_white_space(mdtext::decode_utf8(text, i));
        else ++i;
        if (!space && start == std::string_view::npos) start = at;
        if (space && start != std::string_view::npos) {
            words.push_back(lower_text(text.substr(start, at - start)));
            start = std::string_view::npos;
        }
    }
    return words;
}

}  // namespace

std::vector<std::size_t> tab_list_filter(std::string_view find, std::span<const TabListText> rows) {
    std::vector<std::size_t> listed;
    std::vector<std::string> words = words_of(mdtext::trim_white(find));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (words.empty()) {
            listed.push_back(i);
            continue;
        }
        std::string title = lower_text(rows[i].title);
        std::string detail = rows[i].detail ? lower_text(*rows[i].detail) : std::string();
        bool all = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
            return title.find(w) != std::string::npos || (rows[i].detail && detail.find(w) != std::string::npos);
        });
        if (all) listed.push_back(i);
    }
    return listed;
}

std::string tab_list_heading(std::string_view find, std::size_t listed, std::size_t total) {
    if (mdtext::trim_white(find).empty()) return std::to_string(total) + " TABS";
    return std::to_string(listed) + " OF " + std::to_string(total) + " TABS";
}

float tab_list_left(float anchor_x, float screen_left, float screen_right) {
    return std::max(std::min(anchor_x, screen_right - 8.0f - tab_list_width), screen_left + 8.0f);
}

float tab_list_rows_height(float screen_bottom, float anchor_y, std::size_t listed) {
    const float room = std::clamp(screen_bottom - anchor_y - 120.0f, 96.0f, 460.0f);
    const float largest = std::floor(room / tab_list_row_height) * tab_list_row_height;
    return std::min(tab_list_row_height * static_cast<float>(std::max<std::size_t>(listed, 1)), largest);
}

}  // namespace tavrik
