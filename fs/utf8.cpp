#include "fs/utf8.h"

#include <cstdint>

namespace tavrik {

std::size_t decode_utf8(std::string_view bytes, std::size_t pos, char32_t& out) {
    auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    std::uint8_t c = at(pos);
    std::size_t len;
    char32_t cp;
    if (c < 0x80) {
        out = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07;
    } else {
        return 0;
    }
    if (pos + len > bytes.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((at(pos + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (at(pos + k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

bool is_utf8(std::string_view bytes) {
    char32_t c;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = decode_utf8(bytes, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace tavrik
