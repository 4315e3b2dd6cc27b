#pragma once
// ASCII-only case changes and trimming, for the protocol texts of this library (encoding
// labels, language tags), which compare without case only over ASCII letters.

#include <string>
#include <string_view>

namespace tavrik {

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
// Without ASCII white space (space, tab, line feed, form feed, carriage return) at either end.
std::string_view trim_ascii_white(std::string_view text);

}  // namespace tavrik
