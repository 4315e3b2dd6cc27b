#include "perf/watchdog.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "perf/collector.h"

namespace tavrik {

std::optional<std::string> stall_report(std::chrono::nanoseconds limit) {
    std::lock_guard lock(watchdog_mutex());
    WatchdogState& state = watchdog_state();
    if (!state.frame_start || state.reported) return std::nullopt;
    PerfClock::time_point now = perf_now();
    std::chrono::nanoseconds elapsed =
        now > *state.frame_start ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - *state.frame_start)
                                 : std::chrono::nanoseconds(0);
    if (elapsed < limit) return std::nullopt;
    state.reported = true;

    std::string where;
    if (state.open_spans.empty()) {
        where = "nothing tavrik times";
    } else {
        for (std::size_t i = 0; i < state.open_spans.size(); ++i) {
            if (i > 0) where += " > ";
            where += state.open_spans[i];
        }
    }
    double seconds = ms_between(*state.frame_start, perf_now()) / 1000.0;
    char number[64];
    std::snprintf(number, sizeof number, "%.0f", seconds);
    return "The window has been stuck for " + std::string(number) + " s, in: " + where;
}

void watchdog_loop(StallCallback report) {
    for (;;) {
        std::this_thread::sleep_for(kWatchdogPeriod);
        if (std::optional<std::string> text = stall_report(kStallLimit)) report(*text);
    }
}

void start_watchdog(StallCallback report) {
    static std::once_flag started;
    std::call_once(started, [report] {
        try {
            std::thread thread([report] {
                pthread_setname_np(pthread_self(), "tavrik watchdog");
                watchdog_loop(report);
            });
            thread.detach();
        } catch (const std::system_error&) {
            // Runs without a watchdog; later calls do not retry.
        }
    });
}

}  // namespace tavrik
