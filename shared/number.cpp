#include "shared/number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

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
std::string plain_decimal_of(Float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Shortest round-trip digits in scientific form, then the exponent spelled out.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string out;
    std::size_t i = 0;
    if (sci[0] == '-') {
        out += '-';
        i = 1;
    }
    std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t j = i; j < e; ++j)
        if (sci[j] != '.') digits += sci[j];
    int exp = std::atoi(sci.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits == "0") return out + "0";
    // digits d0 d1 d2 ... stand for d0.d1d2... x 10^exp.
    long point = static_cast<long>(exp) + 1;  // digits before the point
    if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace

std::string plain_decimal(double value) { return plain_decimal_of(value); }

std::string plain_decimal_f32(float value) { return plain_decimal_of(value); }

std::string plain_decimal_with_point(double value) {
    std::string text = plain_decimal(value);
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace tavrik
