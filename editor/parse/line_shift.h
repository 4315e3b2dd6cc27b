#pragma once
// Moving line numbers over a partial re-parse that replaced lines c..d of the old text by
// lines c..e of the new one. Each answer is none when the line or item cannot be carried.

#include <cstdint>
#include <optional>
#include <utility>

namespace tavrik {

struct LineEdit {
    std::uint64_t c = 0;
    std::uint64_t d = 0;
    std::uint64_t e = 0;
};

// Before c: unchanged; inside c..d: none; at or after d: moved by e - d.
std::optional<std::uint64_t> shift_line(std::uint64_t x, const LineEdit& edit);

// An item of lines a..b: ending at or before c stays; starting at or after d moves; enclosing
// c..d keeps its start and moves its end; any other overlap: none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> shift_item(std::uint64_t a, std::uint64_t b,
                                                                  const LineEdit& edit);

}  // namespace tavrik
