#pragma once
// The slow-frame threshold set by TAVRIK_PERF, in whole microseconds.

#include <chrono>
#include <cstdint>
#include <optional>

namespace tavrik {

using PerfMicros = std::chrono::duration<std::uint64_t, std::micro>;

// Read once per process; absent when TAVRIK_PERF is unset or not UTF-8.
std::optional<PerfMicros> perf_threshold();

// The rule behind perf_threshold, for a given value of the variable (nullptr = unset):
// trimmed decimal milliseconds; negative and NaN give 0, too large the largest count;
// anything unreadable 16 ms.
std::optional<PerfMicros> threshold_from(const char* value);

}  // namespace tavrik
