#include "app/plugins/plugin_log.h"

#include <algorithm>
#include <utility>

#include "app/process/logging/log.h"
#include "app/process/logging/not_in_build.h"

namespace tavrik {

namespace {

void refill(LogBucket& bucket, std::chrono::steady_clock::time_point now) {
    const double elapsed = std::max(0.0, std::chrono::duration<double>(now - bucket.last).count());
    bucket.last = std::max(bucket.last, now);
    bucket.tokens = std::min(bucket.tokens + elapsed * kPluginLogRate, kPluginLogBurst);
}

// How many were left out, then the latest of them, which is shown rather than counted.
void tell_left_out(std::vector<PluginLogLine>& out, std::string_view plugin, LogBucket& bucket, std::uint64_t left_out) {
    if (left_out > 1) {
        out.push_back({std::string(plugin), 1,
                       std::to_string(left_out - 1) + " of its lines were left out: it logged faster than " +
                           std::to_string(static_cast<int>(kPluginLogRate)) + " a second"});
    }
    if (left_out > 0) out.push_back({std::string(plugin), bucket.latest_level, std::move(bucket.latest_dropped)});
    bucket.latest_dropped.clear();
}

}  // namespace

LogDecision take_log_token(LogBuckets& buckets, std::string_view plugin, std::chrono::steady_clock::time_point now) {
    auto it = buckets.find(plugin);
    if (it == buckets.end()) it = buckets.emplace(std::string(plugin), LogBucket{kPluginLogBurst, 0, now}).first;
    LogBucket& bucket = it->second;
    refill(bucket, now);
    if (bucket.tokens < 1.0) {
        ++bucket.dropped;
        return {};
    }
    bucket.tokens -= 1.0;
    LogDecision decision{bucket.dropped, true};
    bucket.dropped = 0;
    return decision;
}

std::vector<PluginLogLine> admit_log_line(LogBuckets& buckets, std::string_view plugin, int level,
                                          std::string_view message, std::chrono::steady_clock::time_point now) {
    const LogDecision decision = take_log_token(buckets, plugin, now);
    LogBucket& bucket = buckets.find(plugin)->second;
    if (!decision.passes) {
        bucket.latest_level = level;
        bucket.latest_dropped = std::string(message);
        return {};
    }
    std::vector<PluginLogLine> out;
    tell_left_out(out, plugin, bucket, decision.left_out);
    out.push_back({std::string(plugin), level, std::string(message)});
    return out;
}

std::vector<PluginLogLine> left_out_lines(LogBuckets& buckets, std::chrono::steady_clock::time_point now) {
    std::vector<PluginLogLine> out;
    for (auto& [plugin, bucket] : buckets) {
        if (bucket.dropped == 0) continue;
        refill(bucket, now);
        if (bucket.tokens < 1.0) continue;
        bucket.tokens -= 1.0;
        tell_left_out(out, plugin, bucket, std::exchange(bucket.dropped, 0));
    }
    return out;
}

void log_from_plugin(LogBuckets& buckets, std::string_view plugin, int level, std::string_view message,
                     std::chrono::steady_clock::time_point now) {
    for (const PluginLogLine& line : admit_log_line(buckets, plugin, level, message, now))
        log_plugin_message(line.plugin, line.level, line.text);
}

void flush_plugin_logs(LogBuckets& buckets, std::chrono::steady_clock::time_point now) {
    for (const PluginLogLine& line : left_out_lines(buckets, now)) log_plugin_message(line.plugin, line.level, line.text);
}

}  // namespace tavrik
