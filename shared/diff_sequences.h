#pragma once
// Myers' O(ND) difference of two sequences of numbers, in linear space, with a time limit.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrik {

enum class DiffKind : std::uint8_t { Equal, Delete, Insert };

// One run of the edit script. Runs come in order; between two equal runs every deleted element
// comes before every inserted element, and neighbouring runs never share a kind.
struct DiffRun {
    DiffKind kind;
    std::size_t count;

    friend bool operator==(const DiffRun&, const DiffRun&) = default;
};

using DiffClock = std::chrono::steady_clock;

// The shortest edit script turning a into b. When the deadline passes, the parts not yet
// compared are given as delete-all-then-insert-all: still a correct script, no longer minimal.
std::vector<DiffRun> diff_sequences(std::span<const std::uint32_t> a,
                                    std::span<const std::uint32_t> b,
                                    DiffClock::time_point deadline = DiffClock::time_point::max());

}  // namespace tavrik
