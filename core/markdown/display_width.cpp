#include "core/markdown/display_width.h"

#include <unicode/uchar.h>

#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

constexpr char32_t ZWJ = 0x200D;
constexpr char32_t VS16 = 0xFE0F;
constexpr char32_t KEYCAP = 0x20E3;

bool has(char32_t c, UProperty p) { return u_hasBinaryProperty(static_cast<UChar32>(c), p); }

bool is_modifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool is_regional(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

std::size_t char_width(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 1;
    if (c < 0x7F) return 1;
    const auto uc = static_cast<UChar32>(c);
    const auto gc = U_GET_GC_MASK(uc);
    if ((gc & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_CF_MASK)) != 0) return 0;
    if (has(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return 0;
    if (c >= 0x1160 && c <= 0x11FF) return 0;  // Hangul medial vowels and final consonants join
    const auto eaw = u_getIntPropertyValue(uc, UCHAR_EAST_ASIAN_WIDTH);
    if (eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH) return 2;
    return 1;
}

}  // namespace

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    std::size_t i = 0;
    auto peek = [&](std::size_t at, std::size_t* next) -> char32_t {
        if (at >= text.size()) return 0;
        std::size_t j = at;
        char32_t c = decode_utf8(text, j);
        if (next) *next = j;
        return c;
    };
    while (i < text.size()) {
        char32_t c = decode_utf8(text, i);
        if (c == '\r' && i < text.size() && text[i] == '\n') {
            ++i;
            width += 1;
            continue;
        }
        if (is_regional(c)) {
            std::size_t j = 0;
            if (is_regional(peek(i, &j))) {
                i = j;
                width += 2;
            } else {
                width += 1;
            }
            continue;
        }
        bool emoji = false;
        if (has(c, UCHAR_EMOJI)) {
            std::size_t j = 0;
            char32_t n = peek(i, &j);
            if (n == VS16) {
                emoji = true;
                i = j;
                if (peek(i, &j) == KEYCAP) i = j;
            } else if (n == KEYCAP && c < 0x80) {
                emoji = true;
                i = j;
            } else if (is_modifier(n) && has(c, UCHAR_EMOJI_MODIFIER_BASE)) {
                emoji = true;
                i = j;
            } else if (has(c, UCHAR_EMOJI_PRESENTATION)) {
                emoji = true;
            } else if (n == ZWJ) {
                std::size_t k = 0;
                emoji = has(peek(j, &k), UCHAR_EMOJI);
            }
        }
        if (!emoji) {
            width += char_width(c);
            continue;
        }
        // Zero-width-joiner continuations fold into the one emoji.
        while (true) {
            std::size_t j = 0;
            char32_t n = peek(i, &j);
            if (n == VS16 || is_modifier(n)) {
                i = j;
                continue;
            }
            if (n == ZWJ) {
                std::size_t k = 0;
                char32_t after = peek(j, &k);
                if (after && has(after, UCHAR_EMOJI)) {
                    i = k;
                    continue;
                }
            }
            break;
        }
        width += 2;
    }
    return width;
}

}  // namespace tavrik
