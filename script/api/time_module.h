#pragma once
// `tavrik::time`: the wall clock in Unix seconds, dates written and read, "how long ago"
// texts, and timers (after, every, cancel) that the script's host loop fires.

#include <chrono>

#include "core/value/value.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

Result<void> install_time_module(Module& module);

inline constexpr double kLongestWaitSeconds = 31'622'400;  // 366 days

// A delay or period in seconds as a duration, cut to 366 days; refusals for what isn't one.
Result<std::chrono::nanoseconds> wait_of(const PlainData& seconds);

}  // namespace tavrik::script::api
