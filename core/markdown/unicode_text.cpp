#include "core/markdown/unicode_text.h"

#include "shared/white_space.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

namespace tavrik::mdtext {

bool is_char_boundary(std::string_view text, std::size_t i) {
    if (i == 0 || i >= text.size()) return i <= text.size();
    return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

char32_t previous_char(std::string_view text, std::size_t i, std::size_t* start) {
    if (i == 0) {
        if (start) *start = 0;
        return 0;
    }
    std::size_t s = i - 1;
    while (s > 0 && i - s < 4 && (static_cast<unsigned char>(text[s]) & 0xC0) == 0x80) --s;
    std::size_t j = s;
    char32_t c = decode_utf8(text, j);
    if (j != i) {
        s = i - 1;
        c = 0xFFFD;
    }
    if (start) *start = s;
    return c;
}

std::size_t count_chars(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        decode_utf8(text, i);
        ++n;
    }
    return n;
}

bool is_white_space(char32_t c) { return is_unicode_white_space(c); }

bool is_alphabetic(char32_t c) {
    if (c < 0x80) return is_ascii_alpha(static_cast<char>(c));
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
    if (c < 0x80) return is_ascii_digit(static_cast<char>(c));
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_letter_or_digit(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

bool is_uppercase(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

std::string_view trim_white_start(std::string_view text) { return trim_unicode_white_start(text); }

std::string_view trim_white_end(std::string_view text) { return trim_unicode_white_end(text); }

std::string_view trim_white(std::string_view text) { return trim_white_end(trim_white_start(text)); }

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    }
    return out;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equals_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

bool is_ascii_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}


}  // namespace tavrik::mdtext
