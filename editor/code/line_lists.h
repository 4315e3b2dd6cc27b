#pragma once
// Carrying the editor's line-group and marked-run lists over a partial re-parse: lines c..d
// of the old text became lines c..e of the new one; a line at or after d moves by e - d. A
// list that meets the replaced lines is not carried (none): the editor rebuilds it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

struct LineGroupItem {
    std::uint64_t first_line = 0;
    std::uint64_t last_line = 0;
    std::uint8_t kind = 0;
    std::uint8_t level = 0;
    friend bool operator==(const LineGroupItem&, const LineGroupItem&) = default;
};

struct LineGroup {
    std::vector<LineGroupItem> items;
    std::uint64_t first_line = 0;
    std::uint64_t last_line = 0;
    friend bool operator==(const LineGroup&, const LineGroup&) = default;
};

struct MarkedRun {
    std::string text;
    std::uint64_t line = 0;
    friend bool operator==(const MarkedRun&, const MarkedRun&) = default;
};

struct LineShift {
    std::uint64_t c = 0;  // first changed line
    std::uint64_t d = 0;  // old end
    std::uint64_t e = 0;  // new end
};

// x + (e - d) for a line at or after d; none on overflow.
std::optional<std::uint64_t> shift_line(std::uint64_t x, const LineShift& shift);
// A single line number: unchanged before c, none inside c..d, shifted at or after d.
std::optional<std::uint64_t> move_line(std::uint64_t x, const LineShift& shift);
// An item spanning a..b: unchanged when it ends by c, shifted when it starts at or after d,
// stretched when it encloses the replaced lines; none otherwise.
std::optional<LineGroupItem> move_item(const LineGroupItem& item, const LineShift& shift);

std::optional<std::vector<MarkedRun>> carry_marked_runs(const std::vector<MarkedRun>& runs,
                                                        std::uint64_t c, std::uint64_t d,
                                                        std::uint64_t e);

}  // namespace tavrik
