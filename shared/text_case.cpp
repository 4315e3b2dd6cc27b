#include "shared/text_case.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "shared/utf8.h"

namespace tavrik {

std::string lower_text(std::string_view text) {
    std::string valid = lossy_utf8(text);
    bool ascii = true;
    for (char c : valid) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        for (char& c : valid) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return valid;
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string upper_text(std::string_view text) {
    std::string valid = lossy_utf8(text);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string capitalize_first(std::string_view text) {
    if (text.empty()) return {};
    std::size_t i = 0;
    (void)next_utf8(text, i);
    return upper_text(text.substr(0, i)) + std::string(text.substr(i));
}

std::u32string lower_code_points(std::string_view text) {
    std::string valid = lossy_utf8(text);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
    std::u32string out;
    out.reserve(valid.size());
    for (int32_t i = 0; i < u.length();) {
        UChar32 c = u.char32At(i);
        i += U16_LENGTH(c);
        if (c < 0x80) {
            out.push_back(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
            continue;
        }
        UChar src[2];
        int32_t src_len = 0;
        U16_APPEND_UNSAFE(src, src_len, c);
        UChar dst[8];
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = u_strToLower(dst, 8, src, src_len, "", &status);
        if (U_FAILURE(status) || n > 8) {
            out.push_back(static_cast<char32_t>(c));
            continue;
        }
        for (int32_t k = 0; k < n;) {
            UChar32 d;
            U16_NEXT(dst, k, n, d);
            out.push_back(static_cast<char32_t>(d));
        }
    }
    return out;
}

std::string lower_code_points_utf8(std::string_view text) {
    std::string out(text);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ascii) return out;
    out.clear();
    for (char32_t c : lower_code_points(text)) append_utf8(out, c);
    return out;
}

}  // namespace tavrik
