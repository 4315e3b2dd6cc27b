#include "ui/shell/status/log_texts.h"

#include <cstdio>

namespace tavrik {

namespace {

std::string one_decimal(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

std::string allocations_text(std::uint64_t n) {
    if (n < 1000) return std::to_string(n);
    if (n < 1000000) return one_decimal(static_cast<double>(n) / 1000.0) + "k";
    return one_decimal(static_cast<double>(n) / 1000000.0) + "M";
}

}  // namespace

std::string timing_summary(const TimingStats& stats) {
    std::string slowest;
    if (stats.slowest) slowest = " · slowest " + stats.slowest->first + " " + one_decimal(stats.slowest->second) + " ms";
    return std::to_string(stats.calls) + " calls · " + one_decimal(stats.total_ms) + " ms · " +
           allocations_text(stats.allocations) + " allocs" + slowest;
}

std::string times_summary(const RunStats& stats) {
    std::string word = stats.runs == 1 ? std::string("once") : std::to_string(stats.runs) + " times";
    return word + " · " + one_decimal(stats.total_ms) + " ms in all · at most " + one_decimal(stats.longest_ms) + " ms";
}

}  // namespace tavrik
