#include "perf/threshold.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "shared/utf8.h"

namespace tavrik {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::uint64_t micros_of(double ms) {
    double micros = ms * 1000.0;
    if (std::isnan(micros) || micros <= 0.0) return 0;
    if (micros >= 18446744073709551616.0) return kMax;  // 2^64
    return static_cast<std::uint64_t>(micros);
}

// Out of range for from_chars: a huge magnitude unless the exponent is negative.
double out_of_range_value(std::string_view number, bool negative) {
    std::size_t e = number.find_first_of("eE");
    bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    if (tiny) return 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

}  // namespace

std::optional<PerfMicros> threshold_from(const char* value) {
    if (value == nullptr || !is_utf8(value)) return std::nullopt;
    std::string_view text = trimmed(value);
    constexpr PerfMicros fallback{16'000};

    bool negative = false;
    std::string_view number = text;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // from_chars takes no sign of its own; a second sign is not a number.
    if (number.empty() || number.front() == '+' || number.front() == '-') return fallback;

    double parsed = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (end != number.data() + number.size()) return fallback;
    if (error == std::errc::result_out_of_range) {
        parsed = out_of_range_value(number, negative);
    } else if (error != std::errc()) {
        return fallback;
    } else if (negative) {
        parsed = -parsed;
    }
    return PerfMicros(micros_of(parsed));
}

std::optional<PerfMicros> perf_threshold() {
    static const std::optional<PerfMicros> threshold = threshold_from(std::getenv("TAVRIK_PERF"));
    return threshold;
}

}  // namespace tavrik
