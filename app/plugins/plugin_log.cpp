#include "app/plugins/plugin_log.h"

#include <algorithm>

#include "app/process/logging/log.h"
#include "app/process/logging/not_in_build.h"

namespace tavrik {

LogDecision take_log_token(LogBuckets& buckets, std::string_view plugin, std::chrono::steady_clock::time_point now) {
    auto it = buckets.find(plugin);
    if (it == buckets.end()) it = buckets.emplace(std::string(plugin), LogBucket{kPluginLogBurst, 0, now}).first;
    LogBucket& bucket = it->second;
    const double elapsed = std::max(0.0, std::chrono::duration<double>(now - bucket.last).count());
    bucket.last = now;
    bucket.tokens = std::min(bucket.tokens + elapsed * kPluginLogRate, kPluginLogBurst);
    if (bucket.tokens < 1.0) {
        ++bucket.dropped;
        return {};
    }
    bucket.tokens -= 1.0;
    LogDecision decision{bucket.dropped, true};
    bucket.dropped = 0;
    return decision;
}

void log_from_plugin(LogBuckets& buckets, std::string_view plugin, int level, std::string_view message,
                     std::chrono::steady_clock::time_point now) {
    const LogDecision decision = take_log_token(buckets, plugin, now);
    if (!decision.passes) return;
    if (decision.left_out > 0) {
        log_plugin_message(plugin, 1,
                           std::to_string(decision.left_out) + " of its lines were left out: it logged faster than " +
                               std::to_string(static_cast<int>(kPluginLogRate)) + " a second");
    }
    log_plugin_message(plugin, level, message);
}

}  // namespace tavrik
