#pragma once
// What keeps one script from hurting the application or itself for long: every call runs
// under an instruction budget and a memory allowance that carries over from call to call;
// failures are counted, and failure_limit of them within 60 seconds stop the script; a
// programming fault of the application's own code on the script thread is caught by the
// guard and ends that thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/limits.h"
#include "script/value.h"
#include "script/vm.h"
#include "shared/result.h"

namespace tavrik::script {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::uint64_t kCallBudget = 1'000'000;
inline constexpr std::uint64_t kDrawBudget = 5'000'000;
inline constexpr std::uint64_t kMemoryLimit = 67'108'864;
inline constexpr std::uint64_t kFailureLimit = 3;
inline constexpr std::chrono::seconds kFailureWindow{60};

struct ScriptLimits {
    std::deque<Instant> failure_times;  // oldest first
    std::uint64_t call_budget = kCallBudget;
    std::uint64_t draw_budget = kDrawBudget;
    std::uint64_t memory_limit = kMemoryLimit;
    std::uint64_t failure_limit = kFailureLimit;
    std::uint64_t memory_left = kMemoryLimit;
};

ScriptLimits make_script_limits(std::uint64_t call_budget, std::uint64_t draw_budget, std::uint64_t memory_limit,
                                std::uint64_t failure_limit);

// Installs `budget` and the memory left on the thread for one call (the arguments may be
// built inside it too); on every way out puts the previous values back and keeps the smaller
// of memory_limit and what was left as the next call's allowance.
class CallScope {
public:
    CallScope(ScriptLimits& limits, std::uint64_t budget);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    ScriptLimits& limits_;
    Limits saved_;
};

// The failure text of an engine error, by its kind: a spent budget reads as a halt, a refused
// allocation as too much memory followed by the engine's text; any other keeps its text.
std::string describe_vm_error(const VmError& error);

// A call's outcome: the returned value, or the failure text. A returned Err(...) is a
// failure: a text as it is, any other value as compact JSON of its plain data.
Result<Value> judge_call(Vm& vm, CallResult result);

// Records a failure at `now`, drops the entries more than 60 seconds old, and answers whether
// failure_limit of them remain.
bool failed_too_often(ScriptLimits& limits, Instant now);

// "it failed 3 times in a minute".
std::string failed_too_often_text(std::uint64_t failure_limit);

// A programming fault of the application's side on a script thread: thrown, never asserted,
// so that the thread's guard catches it and only that script stops.
class ScriptFault : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline constexpr const char* kCrashText = "it crashed tavrik's side of it; that's tavrik's bug, not the plugin's";

// Runs `body`; a fault (any exception) escaping it is reported through `report_crash` with
// kCrashText, and the guard returns.
void guard_script_thread(const std::function<void()>& body, const std::function<void(std::string)>& report_crash);

}  // namespace tavrik::script
