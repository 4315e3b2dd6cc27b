#pragma once
// Myers' O(ND) difference of two sequences, in linear space, with a time limit. Lines are
// interned to numbers first, so equal lines compare as one integer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavrik {

enum class DiffKind : std::uint8_t { Equal, Delete, Insert };

// One run of the edit script. Runs come in order; between two equal runs every deleted line
// comes before every inserted line, and neighbouring runs never share a kind.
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

// The same over lines compared byte for byte.
std::vector<DiffRun> diff_lines(std::span<const std::string_view> a,
                                std::span<const std::string_view> b,
                                DiffClock::time_point deadline = DiffClock::time_point::max());

// A text split after every LF; each line keeps its line end, a final piece without LF is a
// line, an empty text has none. Joining the lines gives the text back.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace tavrik
