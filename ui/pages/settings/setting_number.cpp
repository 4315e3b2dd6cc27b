#include "ui/pages/settings/setting_number.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/number.h"

namespace tavrik {

// The shortest digits that read back to the same float, set out in full.
std::string setting_number_text(float value) { return plain_decimal_f32(value); }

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
