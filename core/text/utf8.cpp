#include "core/text/utf8.h"

#include <cassert>

namespace tavrik {

std::size_t utf8_char_count(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += is_utf8_continuation(c) ? 0 : 1;
    return n;
}

std::size_t utf8_byte_of_char(std::string_view text, std::size_t chars) {
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if (!is_utf8_continuation(text[i])) {
            if (chars == 0) return i;
            --chars;
        }
    }
    assert(chars == 0);
    return i;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        char32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            char c = text[i + k];
            if (!is_utf8_continuation(c)) return false;
            cp = (cp << 6) | (static_cast<unsigned char>(c) & 0x3F);
        }
        bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace tavrik
