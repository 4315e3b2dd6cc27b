#include "perf/report_text.h"

#include <cstdio>

namespace tavrik {

std::string fixed_decimals(double value, int decimals) {
    char buffer[400];  // room for the largest double in full
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string human_bytes(std::uint64_t n) {
    if (n < 1024) return std::to_string(n) + " B";
    if (n < 1024 * 1024) return fixed_decimals(static_cast<double>(n) / 1024.0, 0) + " KB";
    return fixed_decimals(static_cast<double>(n) / (1024.0 * 1024.0), 1) + " MB";
}

}  // namespace tavrik
