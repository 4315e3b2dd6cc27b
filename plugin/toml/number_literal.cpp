#include "plugin/toml/number_literal.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tavrik::toml {

std::optional<IntegerValue> convert_integer(std::string_view literal) {
    IntegerValue v;
    std::string_view body = literal;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        v.negative = body[0] == '-';
        body.remove_prefix(1);
    }
    unsigned base = 10;
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'o' || body[1] == 'b')) {
        base = body[1] == 'x' ? 16 : body[1] == 'o' ? 8 : 2;
        body.remove_prefix(2);
    }
    using U = unsigned __int128;
    const U max = ~U(0);
    // Up to `safe`, any digit of the base fits without the exact (dividing) check.
    const U safe = (max - (base - 1)) / base;
    U m = 0;
    for (char c : body) {
        if (c == '_') continue;
        unsigned d = c >= '0' && c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        if ((m > safe || d >= base) && m > (max - d) / base) return std::nullopt;
        m = m * base + d;
    }
    v.magnitude = m;
    const U i64_max = U(std::numeric_limits<long long>::max());
    const U u64_max = U(std::numeric_limits<unsigned long long>::max());
    const U i128_max = max >> 1;
    if (v.negative) {
        if (m == 0) v.negative = false;
        if (m <= i64_max + 1) v.width = IntegerWidth::I64;
        else if (m <= i128_max + 1) v.width = IntegerWidth::I128;
        else return std::nullopt;
    } else {
        if (m <= i64_max) v.width = IntegerWidth::I64;
        else if (m <= u64_max) v.width = IntegerWidth::U64;
        else if (m <= i128_max) v.width = IntegerWidth::I128;
        else v.width = IntegerWidth::U128;
    }
    return v;
}

std::string integer_decimal(const IntegerValue& value) {
    std::string digits;
    unsigned __int128 m = value.magnitude;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    return value.negative ? "-" + digits : digits;
}

long long integer_i64(const IntegerValue& value) {
    if (value.negative) {
        return static_cast<long long>(-static_cast<unsigned long long>(value.magnitude));
    }
    return static_cast<long long>(value.magnitude);
}

std::optional<double> convert_float(std::string_view literal) {
    // Digit separators are dropped; most literals have none and are read in place.
    std::string clean;
    std::string_view body = literal;
    if (literal.find('_') != std::string_view::npos) {
        clean.reserve(literal.size());
        for (char c : literal)
            if (c != '_') clean += c;
        body = clean;
    }
    bool negative = !body.empty() && body[0] == '-';
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    if (body == "inf") return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (body == "nan") return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    double d = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), d);
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range is either too large (an error) or too small (rounds to zero): the
        // decimal exponent of the first nonzero digit tells which.
        long exponent = 0;
        std::size_t e = body.find_first_of("eE");
        if (e != std::string_view::npos) {
            std::string_view ex = body.substr(e + 1);
            bool neg = !ex.empty() && ex[0] == '-';
            if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.remove_prefix(1);
            for (char c : ex) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
            if (neg) exponent = -exponent;
        }
        std::string_view mant = body.substr(0, e);
        std::size_t point = mant.find('.');
        std::size_t int_len = point == std::string_view::npos ? mant.size() : point;
        std::size_t first = mant.find_first_of("123456789");
        long magnitude = first == std::string_view::npos ? -100000
                         : first < int_len ? long(int_len - first) - 1 : -long(first - int_len);
        if (magnitude + exponent > 0) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (res.ec != std::errc() || res.ptr != body.data() + body.size() || std::isinf(d)) return std::nullopt;
    return negative ? -d : d;
}

}  // namespace tavrik::toml
