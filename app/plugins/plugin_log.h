#pragma once
// A plugin's log lines reach the application log at most 40 at once and 10 a second; lines
// over the limit are counted and the count is told before the next line that passes.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tavrik {

struct App;

inline constexpr double kPluginLogBurst = 40.0;
inline constexpr double kPluginLogRate = 10.0;

struct LogBucket {
    double tokens = kPluginLogBurst;
    std::uint64_t dropped = 0;
    std::chrono::steady_clock::time_point last;
};

using LogBuckets = std::map<std::string, LogBucket, std::less<>>;

// What to write for one line: the report of lines left out (0 for none), and whether the line
// itself passes.
struct LogDecision {
    std::uint64_t left_out = 0;
    bool passes = false;
};
LogDecision take_log_token(LogBuckets& buckets, std::string_view plugin, std::chrono::steady_clock::time_point now);

void log_from_plugin(LogBuckets& buckets, std::string_view plugin, int level, std::string_view message,
                     std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());


}  // namespace tavrik
