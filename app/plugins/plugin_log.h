#pragma once
// A plugin's log lines reach the application log at most 40 at once and 10 a second; lines
// over the limit are counted, and once lines may pass again the count is told with the latest
// line left out, so the last thing a plugin said before going quiet is never lost.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct App;

inline constexpr double kPluginLogBurst = 40.0;
inline constexpr double kPluginLogRate = 10.0;

struct LogBucket {
    double tokens = kPluginLogBurst;
    std::uint64_t dropped = 0;
    std::chrono::steady_clock::time_point last;
    int latest_level = 2;       // the latest line left out, with its level
    std::string latest_dropped;
};

using LogBuckets = std::map<std::string, LogBucket, std::less<>>;

// What to write for one line: the report of lines left out (0 for none), and whether the line
// itself passes.
struct LogDecision {
    std::uint64_t left_out = 0;
    bool passes = false;
};
LogDecision take_log_token(LogBuckets& buckets, std::string_view plugin, std::chrono::steady_clock::time_point now);

struct PluginLogLine {
    std::string plugin;
    int level = 2;
    std::string text;
    friend bool operator==(const PluginLogLine&, const PluginLogLine&) = default;
};

// The lines to write for one a plugin logs now: none while it is over its rate (the line is
// kept as the latest left out); else, when lines were left out, how many and the latest of
// them, then the line.
std::vector<PluginLogLine> admit_log_line(LogBuckets& buckets, std::string_view plugin, int level,
                                          std::string_view message, std::chrono::steady_clock::time_point now);
// For each plugin whose lines were left out and that may log again: how many, and the latest.
std::vector<PluginLogLine> left_out_lines(LogBuckets& buckets, std::chrono::steady_clock::time_point now);

void log_from_plugin(LogBuckets& buckets, std::string_view plugin, int level, std::string_view message,
                     std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
// Writes what left_out_lines gives; the pump calls it each frame.
void flush_plugin_logs(LogBuckets& buckets, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace tavrik
