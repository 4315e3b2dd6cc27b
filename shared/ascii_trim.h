#pragma once
// Trimming with ASCII white space only: typed settings, form fields, link texts and alt texts, where
// other spaces stay part of the text.

#include <string_view>

namespace tavrik {

// Space, tab, line feed, carriage return, form feed and vertical tab.
inline std::string_view trim_ascii_space(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Spaces, tabs and line breaks.
inline std::string_view trim_blanks_and_breaks(std::string_view text) {
    constexpr std::string_view blank = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

}  // namespace tavrik
