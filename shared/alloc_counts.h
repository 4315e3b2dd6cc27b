#pragma once
// Allocation counters kept by the program's allocator (app/process): per thread, how many
// allocations it made and how many bytes it asked for (both only grow); per process, the
// bytes handed out now and the most ever handed out at once. Live and peak count the heap's
// usable size of each block, so a free that does not know its size still balances exactly.
// Live bytes are kept per thread and summed when read, so that no allocation writes a cache
// line another thread writes; the peak is taken at each reading and whenever one thread's own
// count has grown by 64 KB. Statistics only: relaxed atomics, no locks, nothing allocated.

#include <cstddef>
#include <cstdint>

namespace tavrik {

struct ThreadAllocCounts {
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;
    friend bool operator==(const ThreadAllocCounts&, const ThreadAllocCounts&) = default;
};

// A snapshot of the calling thread's pair.
ThreadAllocCounts thread_alloc_counts();
std::uint64_t live_bytes();
std::uint64_t peak_bytes();

// Kept by the allocator.
void count_request(std::size_t size);
void count_live_added(std::size_t usable);
void count_live_removed(std::size_t usable);

}  // namespace tavrik
