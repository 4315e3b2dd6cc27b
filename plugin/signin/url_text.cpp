#include "plugin/signin/url_text.h"

#include <sodium.h>

#include <stdexcept>
#include <string>

#include "shared/hex.h"
#include "shared/percent_encode.h"
#include "shared/utf8.h"

namespace tavrik::url {

std::string percent_encode(std::string_view text) { return tavrik::percent_encode(text); }

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (text.size() - i < 3) return std::nullopt;
            int hi = hex_digit_value(text[i + 1]), lo = hex_digit_value(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    if (!is_utf8(out)) return std::nullopt;
    return out;
}

std::optional<std::pair<std::string, std::string>> parse_query_pair(std::string_view text) {
    std::size_t eq = text.find('=');
    std::string_view key = text.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1);
    auto k = percent_decode(key);
    auto v = percent_decode(value);
    if (!k || !v) return std::nullopt;
    return std::make_pair(std::move(*k), std::move(*v));
}

std::string base64url_encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned n = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (bytes.size() - i == 1) {
        unsigned n = at(i) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
    } else if (bytes.size() - i == 2) {
        unsigned n = (at(i) << 16) | (at(i + 1) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
    }
    return out;
}

std::string random_token(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (sodium_init() < 0) throw std::runtime_error("the secure random source can't be opened");
    randombytes_buf(raw.data(), raw.size());
    return base64url_encode(raw);
}

}  // namespace tavrik::url
