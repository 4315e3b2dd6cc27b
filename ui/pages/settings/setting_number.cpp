#include "ui/pages/settings/setting_number.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrik {

std::string setting_number_text(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The shortest digits come from the scientific form; they are then set out in full, since
    // the fixed form of a large value carries every exact digit.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::string_view exp_text = sci.substr(e + 1);
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits == "0") return out + "0";
    // digits d1 d2 ... stand for d1.d2... × 10^exponent.
    const int point = exponent + 1;  // digits before the decimal point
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

std::optional<float> read_setting_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    float value = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        double wide = 0.0;
        auto [wide_end, wide_ec] = std::from_chars(text.data(), text.data() + text.size(), wide);
        if (wide_end != text.data() + text.size()) return std::nullopt;
        if (wide_ec == std::errc::result_out_of_range) {
            // Beyond a double as well: the sign and whether a digit other than 0 stands
            // before the exponent tell infinity from zero.
            bool negative = text.front() == '-';
            std::size_t e = text.find_first_of("eE");
            bool huge = e != std::string_view::npos && text.find('-', e) == std::string_view::npos;
            float magnitude = huge ? std::numeric_limits<float>::infinity() : 0.0f;
            return negative ? -magnitude : magnitude;
        }
        return static_cast<float>(wide);
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<std::size_t> read_setting_index(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> read_finite_setting_number(std::string_view text, float low, float high) {
    std::optional<float> value = read_setting_number(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return std::clamp(*value, low, high);
}

}  // namespace tavrik
