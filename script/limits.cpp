#include "script/limits.h"

namespace tavrik::script {

namespace detail {
ThreadLimits& thread_limits() {
    thread_local ThreadLimits limits;
    return limits;
}
}  // namespace detail

Limits current_limits() {
    auto& t = detail::thread_limits();
    return {t.budget, t.allowance};
}

void set_limits(Limits limits) {
    auto& t = detail::thread_limits();
    t.budget = limits.budget;
    t.allowance = limits.allowance;
}

bool charge_memory(std::size_t n) {
    auto& t = detail::thread_limits();
    if (t.allowance == kUnlimited) return true;
    if (n > t.allowance && t.collector) t.collector(t.heap);
    if (n > t.allowance) return false;
    t.allowance -= n;
    return true;
}

void credit_memory(std::size_t n) {
    auto& t = detail::thread_limits();
    if (t.allowance == kUnlimited) return;
    t.allowance = (n > kUnlimited - 1 - t.allowance) ? kUnlimited - 1 : t.allowance + n;
}

bool charge_budget(std::uint64_t n) {
    auto& t = detail::thread_limits();
    if (t.budget == kUnlimited) return true;
    if (n > t.budget) {
        t.budget = 0;
        return false;
    }
    t.budget -= n;
    return true;
}

LimitScope::LimitScope(Limits limits) : saved_(current_limits()) { set_limits(limits); }
LimitScope::~LimitScope() { set_limits(saved_); }

CollectorScope::CollectorScope(Collector fn, void* heap) {
    auto& t = detail::thread_limits();
    saved_fn = t.collector;
    saved_heap = t.heap;
    t.collector = fn;
    t.heap = heap;
}
CollectorScope::~CollectorScope() {
    auto& t = detail::thread_limits();
    t.collector = saved_fn;
    t.heap = saved_heap;
}

}  // namespace tavrik::script
