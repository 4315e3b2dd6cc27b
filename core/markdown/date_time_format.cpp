#include "core/markdown/date_time_format.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

namespace tavrik {

std::string format_date_time(double seconds, std::string_view pattern) {
    if (!std::isfinite(seconds)) return {};
    const double floored = std::floor(seconds);
    // Far outside the day range anyway; keeps the integer conversion defined.
    if (std::fabs(floored) > 1e15) return {};
    const auto t = static_cast<std::int64_t>(floored);
    std::int64_t day = t / 86400;
    if (t % 86400 < 0) --day;
    const std::int64_t ce_day = day + 719163;
    if (ce_day < std::numeric_limits<std::int32_t>::min() || ce_day > std::numeric_limits<std::int32_t>::max()) {
        return {};
    }
    const auto when = static_cast<std::time_t>(t);
    std::tm local{};
    if (!localtime_r(&when, &local)) return {};
    const std::string fmt(pattern);
    std::string out(64 + fmt.size() * 8, '\0');
    std::size_t n = std::strftime(out.data(), out.size(), fmt.c_str(), &local);
    out.resize(n);
    return out;
}

}  // namespace tavrik
