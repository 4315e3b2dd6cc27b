#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace tavrik {

// How many notes link to an entry, as its index's link counts said when a search last asked:
// one word read beside the entry rather than a look-up by name for every hit. `serial` names
// the counts; a copy starts unread, as it may belong to another index.
class KeptLinkCount {
public:
    KeptLinkCount() = default;
    KeptLinkCount(const KeptLinkCount&) {}
    KeptLinkCount& operator=(const KeptLinkCount&) {
        word_.store(0, std::memory_order_relaxed);
        return *this;
    }
    // Read and written by the threads that score the entry, one at a time for one entry.
    std::optional<std::uint32_t> of(std::uint32_t serial) const {
        const std::uint64_t word = word_.load(std::memory_order_relaxed);
        if (word >> 32 != serial) return std::nullopt;
        return static_cast<std::uint32_t>(word);
    }
    void keep(std::uint32_t serial, std::uint32_t count) const {
        word_.store(std::uint64_t{serial} << 32 | count, std::memory_order_relaxed);
    }

private:
    mutable std::atomic<std::uint64_t> word_{0};  // serial 0 is never given: unread
};

}  // namespace tavrik
