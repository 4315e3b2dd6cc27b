#include "ui/widgets/charts.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tavrik {

namespace {

double peak(std::span<const double> values) {
    double m = 0.0;
    for (double v : values)
        if (!std::isnan(v) && v > m) m = v;
    return m;
}

bool starts_with_letter_or_digit(std::string_view text) {
    if (text.empty()) return false;
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c >= 0 && u_isalnum(c);
}

}  // namespace

std::vector<double> downsample_peaks(std::span<const double> samples, std::size_t buckets) {
    std::vector<double> out;
    const std::size_t n = samples.size();
    if (buckets == 0 || n == 0) return out;
    out.reserve(buckets);
    for (std::size_t i = 0; i < buckets; ++i) {
        std::size_t start = i * n / buckets;
        std::size_t end = std::max(start + 1, (i + 1) * n / buckets);
        start = std::min(start, n);
        end = std::min(end, n);
        out.push_back(peak(samples.subspan(start, end - start)));
    }
    return out;
}

std::string sparkline_label(std::span<const double> samples, std::string_view unit) {
    const double m = peak(samples);
    const bool fractional = std::any_of(samples.begin(), samples.end(), [](double v) {
        return std::isfinite(v) && v != std::trunc(v);
    });
    std::string text = fractional ? fmt::format("{:.2f}", m) : fmt::format("{:.0f}", m);
    if (!unit.empty()) {
        if (starts_with_letter_or_digit(unit)) text += ' ';
        text += unit;
    }
    return text;
}

}  // namespace tavrik
