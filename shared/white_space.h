#pragma once
// Unicode White_Space, and trimming it from a UTF-8 text's ends.

#include <string_view>

namespace tavrik {

bool is_unicode_white_space(char32_t c);
std::string_view trim_unicode_white_start(std::string_view text);
std::string_view trim_unicode_white_end(std::string_view text);
std::string_view trim_unicode_white(std::string_view text);

}  // namespace tavrik
