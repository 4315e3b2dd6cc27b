#pragma once
// The engine's line split: lines end at "\n", "\r\n" or a lone "\r"; the terminator belongs
// to no line, so a text ending in a terminator has a last, empty line.

#include <cstddef>
#include <string_view>
#include <vector>

// In its own namespace: core/history has an unrelated tavrik::split_lines.
namespace tavrik::markdown {

struct LineRange {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const LineRange&, const LineRange&) = default;
};

std::vector<LineRange> split_lines(std::string_view text);
// The same into `lines`, keeping its capacity.
void split_lines_into(std::string_view text, std::vector<LineRange>& lines);

// The last line whose start is not after pos (line 0 when none is).
std::size_t line_of(const std::vector<LineRange>& lines, std::size_t pos);

}  // namespace tavrik::markdown

namespace tavrik {
using markdown::LineRange;
}  // namespace tavrik
