#pragma once
// The tab list's pure parts: which rows a find text lists, the heading, where the popup sits
// and how tall its rows area is.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

inline constexpr float tab_list_width = 340.0f;
inline constexpr float tab_list_row_height = 32.0f;

struct TabListText {
    std::string_view title;
    std::optional<std::string_view> detail;
};

// Positions of the listed rows, in order: every word (split at whitespace, Unicode lower case)
// is in the title or the detail.
std::vector<std::size_t> tab_list_filter(std::string_view find, std::span<const TabListText> rows);
// "{} OF {} TABS" while filtering, else "{} TABS".
std::string tab_list_heading(std::string_view find, std::size_t listed, std::size_t total);
float tab_list_left(float anchor_x, float screen_left, float screen_right);
float tab_list_rows_height(float screen_bottom, float anchor_y, std::size_t listed);

}  // namespace tavrik
