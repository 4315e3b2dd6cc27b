#include "script/runtime/script_limits.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"
#include "script/plain_data.h"

namespace tavrik::script {

ScriptLimits make_script_limits(std::uint64_t call_budget, std::uint64_t draw_budget, std::uint64_t memory_limit,
                                std::uint64_t failure_limit) {
    ScriptLimits limits;
    limits.call_budget = call_budget;
    limits.draw_budget = draw_budget;
    limits.memory_limit = memory_limit;
    limits.failure_limit = failure_limit;
    limits.memory_left = memory_limit;
    return limits;
}

CallScope::CallScope(ScriptLimits& limits, std::uint64_t budget) : limits_(limits), saved_(current_limits()) {
    set_limits(Limits{budget, limits.memory_left});
}

CallScope::~CallScope() {
    Limits left = current_limits();
    set_limits(saved_);
    limits_.memory_left = std::min(limits_.memory_limit, left.allowance);
}

std::string describe_vm_error(const VmError& error) {
    switch (error.kind) {
    case ErrorKind::Budget: return "it ran too long and was halted (its instruction budget ran out)";
    case ErrorKind::Allocation: return "it used too much memory: " + describe(error);
    default: return describe(error);
    }
}

Result<Value> judge_call(Vm& vm, CallResult result) {
    if (!result.ok) return make_error(describe_vm_error(result.error));
    const Value& v = result.value;
    if (v.kind() == Kind::Result) {
        const auto* box = static_cast<const BoxObj*>(v.obj());
        if (!box->ok) {
            const Value& inner = box->inner;
            if (inner.kind() == Kind::String) return make_error(static_cast<const StringObj*>(inner.obj())->s);
            Result<PlainData> data = value_to_data(vm, inner);
            if (!data) return make_error("it failed with a " + vm.type_name(inner));
            Result<nlohmann::json> json = data_to_json(*data);
            if (!json) return make_error("it failed with a " + vm.type_name(inner));
            // Text that isn't UTF-8 shows as U+FFFD rather than throwing; a long value is cut.
            return make_error(
                cut_for_message(json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kPreviewBytes));
        }
    }
    return std::move(result.value);
}

bool failed_too_often(ScriptLimits& limits, Instant now) {
    limits.failure_times.push_back(now);
    while (!limits.failure_times.empty() && now - limits.failure_times.front() > kFailureWindow)
        limits.failure_times.pop_front();
    return limits.failure_times.size() >= limits.failure_limit;
}

std::string failed_too_often_text(std::uint64_t failure_limit) {
    return "it failed " + std::to_string(failure_limit) + " times in a minute";
}

void guard_script_thread(const std::function<void()>& body, const std::function<void(std::string)>& report_crash) {
    try {
        body();
    } catch (...) {
        report_crash(kCrashText);
    }
}

}  // namespace tavrik::script
