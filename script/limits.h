#pragma once
// The per-thread counters every script call runs under: an instruction budget, lowered by one
// for each instruction (and by built-ins for the elements they touch), which halts the call at
// zero; and a memory allowance, charged the size of every script allocation before it happens
// and credited when the value is freed. A LimitScope installs both and puts the previous values
// back however the scope is left.

#include <cstddef>
#include <cstdint>

namespace tavrik::script {

inline constexpr std::uint64_t kUnlimited = UINT64_MAX;

struct Limits {
    std::uint64_t budget = kUnlimited;
    std::uint64_t allowance = kUnlimited;
};

Limits current_limits();
void set_limits(Limits limits);

// Takes n bytes from the allowance; false (and nothing taken) when fewer are left. Before
// refusing, the thread's collector (the running heap's cycle collection) gets one chance.
bool charge_memory(std::size_t n);
void credit_memory(std::size_t n);

// Lowers the budget by n; false when it ran out (it is then 0).
bool charge_budget(std::uint64_t n);

class LimitScope {
public:
    explicit LimitScope(Limits limits);
    ~LimitScope();
    LimitScope(const LimitScope&) = delete;
    LimitScope& operator=(const LimitScope&) = delete;
    // What is left of the installed limits now.
    Limits left() const { return current_limits(); }

private:
    Limits saved_;
};

// Set by the heap of the running call: frees unreachable cycles to make room.
using Collector = void (*)(void* heap);
struct CollectorScope {
    CollectorScope(Collector fn, void* heap);
    ~CollectorScope();
    Collector saved_fn;
    void* saved_heap;
};

namespace detail {
struct ThreadLimits {
    std::uint64_t budget = kUnlimited;
    std::uint64_t allowance = kUnlimited;
    Collector collector = nullptr;
    void* heap = nullptr;
};
ThreadLimits& thread_limits();
}  // namespace detail

}  // namespace tavrik::script
