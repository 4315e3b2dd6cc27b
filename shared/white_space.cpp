#include "shared/white_space.h"

#include "shared/utf8.h"

namespace tavrik {

bool is_unicode_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_unicode_white_start(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        if (!is_unicode_white_space(next_utf8(text, j))) break;
        i = j;
    }
    return text.substr(i);
}

std::string_view trim_unicode_white_end(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0) {
        std::size_t s = e - 1;
        while (s > 0 && is_utf8_continuation(text[s])) --s;
        std::size_t j = s;
        if (!is_unicode_white_space(next_utf8(text, j)) || j != e) break;
        e = s;
    }
    return text.substr(0, e);
}

std::string_view trim_unicode_white(std::string_view text) {
    return trim_unicode_white_end(trim_unicode_white_start(text));
}

}  // namespace tavrik
