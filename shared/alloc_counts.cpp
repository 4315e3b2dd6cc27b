#include "shared/alloc_counts.h"

#include <atomic>

namespace tavrik {
namespace {

// Constant-initialised and trivially destructible: usable while a thread starts and ends.
constinit thread_local ThreadAllocCounts this_thread{};
constinit std::atomic<std::uint64_t> live{0};
constinit std::atomic<std::uint64_t> peak{0};

}  // namespace

ThreadAllocCounts thread_alloc_counts() { return this_thread; }
std::uint64_t live_bytes() { return live.load(std::memory_order_relaxed); }
std::uint64_t peak_bytes() { return peak.load(std::memory_order_relaxed); }

void count_request(std::size_t size) {
    this_thread.allocations += 1;
    this_thread.bytes += size;
}

void count_live_added(std::size_t usable) {
    std::uint64_t now = live.fetch_add(usable, std::memory_order_relaxed) + usable;
    std::uint64_t seen = peak.load(std::memory_order_relaxed);
    while (seen < now && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void count_live_removed(std::size_t usable) { live.fetch_sub(usable, std::memory_order_relaxed); }

}  // namespace tavrik
