#pragma once
// Trimming with ASCII white space only: typed settings, form fields, link texts and alt texts, where
// other spaces stay part of the text.

#include <string_view>

namespace tavrik {

// `text` without the characters of `set` at either end.
inline std::string_view trim_any_of(std::string_view text, std::string_view set) {
    const std::size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(set) - first + 1);
}

// Space, tab, line feed, carriage return, form feed and vertical tab.
inline std::string_view trim_ascii_space(std::string_view text) { return trim_any_of(text, " \t\r\n\f\v"); }

// Spaces, tabs and line breaks.
inline std::string_view trim_blanks_and_breaks(std::string_view text) { return trim_any_of(text, " \t\r\n"); }

}  // namespace tavrik
