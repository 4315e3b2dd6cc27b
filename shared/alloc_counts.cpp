#include "shared/alloc_counts.h"

#include <atomic>
#include <cstdint>

namespace tavrik {
namespace {

// Live bytes are kept per thread, each thread writing only its own cache line: a slot that a
// thread claims on its first count and gives back when it ends. A slot keeps its count when
// given back (blocks it handed out may still be live, or freed elsewhere), so the sum over the
// slots is exact at any moment. Threads beyond the slots, and a thread past its end, count in
// one shared slot.
constexpr int kSlots = 256;
// A thread looks at the whole sum, for the peak, each time its own count has grown this much.
constexpr std::int64_t kPeakStep = 64 * 1024;

struct alignas(64) Slot {
    std::atomic<std::int64_t> live{0};
    std::atomic<bool> taken{false};
};

constinit Slot slots[kSlots]{};
constinit Slot shared_slot{};
// Slots below this have been claimed at some time.
constinit std::atomic<int> slots_used{0};
constinit std::atomic<std::uint64_t> peak{0};

constinit thread_local ThreadAllocCounts this_thread{};

struct ThreadSlot {
    Slot* slot = nullptr;
    // This thread's own count when it last looked at the sum.
    std::int64_t seen_at = 0;
};
constinit thread_local ThreadSlot this_slot{};

// Gives the slot back when the thread ends. Registering it allocates through malloc only.
struct SlotRelease {
    ~SlotRelease() {
        if (this_slot.slot && this_slot.slot != &shared_slot) this_slot.slot->taken.store(false, std::memory_order_release);
        this_slot.slot = &shared_slot;
    }
};

Slot* claim_slot() {
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slots[i].taken.load(std::memory_order_relaxed) &&
            slots[i].taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
            int used = slots_used.load(std::memory_order_relaxed);
            while (used < i + 1 && !slots_used.compare_exchange_weak(used, i + 1, std::memory_order_relaxed)) {
            }
            return &slots[i];
        }
    }
    return &shared_slot;
}

Slot& my_slot() {
    if (this_slot.slot) [[likely]]
        return *this_slot.slot;
    this_slot.slot = &shared_slot;  // while claiming: the release object below may allocate
    Slot* claimed = claim_slot();
    this_slot.slot = claimed;
    this_slot.seen_at = claimed->live.load(std::memory_order_relaxed);
    if (claimed != &shared_slot) {
        static thread_local SlotRelease release;
        (void)release;
    }
    return *claimed;
}

std::int64_t sum_of_slots() {
    std::int64_t sum = shared_slot.live.load(std::memory_order_relaxed);
    const int used = slots_used.load(std::memory_order_relaxed);
    for (int i = 0; i < used; ++i) sum += slots[i].live.load(std::memory_order_relaxed);
    return sum;
}

std::uint64_t current_live() {
    const std::int64_t sum = sum_of_slots();
    return sum > 0 ? static_cast<std::uint64_t>(sum) : 0;
}

void raise_peak(std::uint64_t now) {
    std::uint64_t seen = peak.load(std::memory_order_relaxed);
    while (seen < now && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void add_live(std::int64_t delta) {
    Slot& slot = my_slot();
    std::int64_t now = 0;
    if (&slot == &shared_slot) {
        now = slot.live.fetch_add(delta, std::memory_order_relaxed) + delta;
    } else {
        // Only this thread writes its slot: a plain read and write, no locked instruction.
        now = slot.live.load(std::memory_order_relaxed) + delta;
        slot.live.store(now, std::memory_order_relaxed);
    }
    if (delta > 0 && now - this_slot.seen_at >= kPeakStep) {
        this_slot.seen_at = now;
        raise_peak(current_live());
    } else if (now < this_slot.seen_at) {
        this_slot.seen_at = now;
    }
}

}  // namespace

ThreadAllocCounts thread_alloc_counts() { return this_thread; }

std::uint64_t live_bytes() { return current_live(); }

std::uint64_t peak_bytes() {
    raise_peak(current_live());
    return peak.load(std::memory_order_relaxed);
}

void count_request(std::size_t size) {
    this_thread.allocations += 1;
    this_thread.bytes += size;
}

void count_live_added(std::size_t usable) { add_live(static_cast<std::int64_t>(usable)); }

void count_live_removed(std::size_t usable) { add_live(-static_cast<std::int64_t>(usable)); }

}  // namespace tavrik
