#pragma once
// The stall watchdog: a thread named "tavrik watchdog" that every 2 seconds looks at the
// watched thread's current frame and reports, once per frame, a frame running 10 seconds or
// more, naming the spans open at that moment. The report callback runs on the watchdog
// thread with no lock held.

#include <chrono>
#include <optional>
#include <string>

#include "perf/clock.h"

namespace tavrik {

using StallCallback = void (*)(const std::string& report);

inline constexpr std::chrono::seconds kWatchdogPeriod{2};
inline constexpr std::chrono::seconds kStallLimit{10};

// Starts the thread on the first call; later calls (and a failed start) do nothing.
void start_watchdog(StallCallback report);

// The report for a frame running `limit` or longer that has not been reported yet; marks it
// reported. Reads the clock of perf_now().
std::optional<std::string> stall_report(std::chrono::nanoseconds limit);

[[noreturn]] void watchdog_loop(StallCallback report);

}  // namespace tavrik
