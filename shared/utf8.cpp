#include "shared/utf8.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace tavrik {
namespace {

// Characters starting in the 8 bytes at p: the bytes that aren't continuations (10xxxxxx).
std::size_t starts_in_word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const std::uint64_t continuation = (w & ~(w << 1) & 0x8080808080808080ull) >> 7;
    // One 0 or 1 per byte, summed into the top byte (no popcount instruction is assumed).
    return 8 - static_cast<std::size_t>((continuation * 0x0101010101010101ull) >> 56);
}

// At byte i: the length of the well-formed sequence there (complete), or of the longest
// prefix of one (not complete), which a lossy reading replaces by one U+FFFD; at least 1.
std::size_t maximal_subpart(std::string_view s, std::size_t i, bool& complete) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t c = b(i);
    complete = false;
    if (c < 0x80) {
        complete = true;
        return 1;
    }
    std::size_t n;
    std::uint8_t lo = 0x80, hi = 0xBF;  // the second byte's range rules out overlongs,
    if (c >= 0xC2 && c <= 0xDF) {       // surrogates and values above U+10FFFF
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    if (i + 1 >= s.size() || b(i + 1) < lo || b(i + 1) > hi) return 1;
    std::size_t k = 2;
    while (k < n && i + k < s.size() && (b(i + k) & 0xC0) == 0x80) ++k;
    complete = k == n;
    return k;
}

}  // namespace

std::size_t decode_utf8(std::string_view bytes, std::size_t pos, char32_t& out) {
    bool complete = false;
    const std::size_t n = maximal_subpart(bytes, pos, complete);
    if (!complete) return 0;
    const auto lead = static_cast<std::uint8_t>(bytes[pos]);
    char32_t cp = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(bytes[pos + k]) & 0x3F);
    out = cp;
    return n;
}

char32_t next_utf8(std::string_view text, std::size_t& i) {
    char32_t c;
    const std::size_t n = decode_utf8(text, i, c);
    if (n == 0) {
        ++i;
        return kReplacementCharacter;
    }
    i += n;
    return c;
}

std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // ASCII runs are the common case: eight bytes at a time while no high bit is set.
        std::uint64_t w;
        while (i + sizeof w <= bytes.size()) {
            std::memcpy(&w, bytes.data() + i, sizeof w);
            if (w & 0x8080808080808080ull) break;
            i += sizeof w;
        }
        if (i == bytes.size()) break;
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        bool complete = false;
        const std::size_t n = maximal_subpart(bytes, i, complete);
        if (!complete) return i;
        i += n;
    }
    return std::nullopt;
}

bool is_utf8(std::string_view bytes) { return !first_invalid_utf8(bytes); }

std::string lossy_utf8(std::string_view bytes) {
    if (is_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        bool complete = false;
        const std::size_t n = maximal_subpart(bytes, i, complete);
        if (complete) out.append(bytes.substr(i, n));
        else out += "\xEF\xBF\xBD";
        i += n;
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t utf8_char_count(std::string_view text) {
    std::size_t n = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) n += starts_in_word(text.data() + i);
    for (; i < text.size(); ++i) n += is_utf8_continuation(text[i]) ? 0 : 1;
    return n;
}

std::size_t utf8_byte_of_char(std::string_view text, std::size_t chars) {
    std::size_t i = 0;
    // Whole words while the character wanted lies past them.
    for (; i + 8 <= text.size(); i += 8) {
        const std::size_t starts = starts_in_word(text.data() + i);
        if (starts > chars) break;
        chars -= starts;
    }
    for (; i < text.size(); ++i) {
        if (!is_utf8_continuation(text[i])) {
            if (chars == 0) return i;
            --chars;
        }
    }
    assert(chars == 0);
    return i;
}

}  // namespace tavrik
