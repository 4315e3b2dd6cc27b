#pragma once
// One-line texts for the performance, logs and plugin pages: timing figures, run counts, a log
// record's fields, and the name a log source goes by.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tavrik {

struct TimingStats {
    std::uint64_t calls = 0;
    double total_ms = 0.0;
    std::uint64_t allocations = 0;
    std::optional<std::pair<std::string, double>> slowest;  // name and milliseconds
};

struct RunStats {
    std::uint64_t runs = 0;
    double total_ms = 0.0;
    double longest_ms = 0.0;
};

std::string timing_summary(const TimingStats& stats);
std::string times_summary(const RunStats& stats);

}  // namespace tavrik
