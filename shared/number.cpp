#include "shared/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavrik {

std::string group_digits(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        std::size_t from_right = digits.size() - i;
        if (i > 0 && from_right % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

namespace {

template <typename Float>
ShortestDigits shortest_digits_of(Float value) {
    // Shortest round-trip digits in scientific form, [-]d[.ddd]e±xx.
    char sci[64];
    const char* const end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* p = sci;
    ShortestDigits out;
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p)
        if (*p != '.') out.buffer[out.count++] = *p;
    while (out.count > 1 && out.buffer[out.count - 1] == '0') --out.count;
    ++p;
    const bool below_one = *p++ == '-';
    int exponent = 0;
    for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
    out.point = (below_one ? -exponent : exponent) + 1;
    return out;
}

template <typename Float>
std::string plain_decimal_of(Float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const ShortestDigits d = shortest_digits_of(value);
    std::string out = d.negative ? "-" : "";
    const std::string_view digits = d.digits();
    if (digits == "0") return out + "0";
    const long point = d.point;  // digits before the point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace

ShortestDigits shortest_digits(double value) { return shortest_digits_of(value); }

std::string plain_decimal(double value) { return plain_decimal_of(value); }

std::string plain_decimal_f32(float value) { return plain_decimal_of(value); }

std::string plain_decimal_with_point(double value) {
    std::string text = plain_decimal(value);
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string rounded_decimal(double value, int places) {
    if (!std::isfinite(value)) return "0";
    std::string text(320 + static_cast<std::size_t>(std::max(places, 0)), '\0');
    const auto res = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                                   std::max(places, 0));
    text.resize(static_cast<std::size_t>(res.ptr - text.data()));
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

}  // namespace tavrik
