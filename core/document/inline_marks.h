#pragma once
// Stretches of one line formatted with one inline marker ("*", "**", "~~", "==", "`"), found
// with the CommonMark parser; positions are characters of the scanned text.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/document/format_segments.h"

// A namespace of its own: the Markdown engine has an InlineMark record of another kind.
namespace tavrik::marks {

struct InlineMark {
    std::uint64_t open_start = 0;
    std::uint64_t open_end = 0;
    std::uint64_t close_start = 0;
    std::uint64_t close_end = 0;

    friend bool operator==(const InlineMark&, const InlineMark&) = default;
};

std::vector<InlineMark> find_marks(std::string_view text, std::string_view marker);

// The innermost mark of `marker` around the segment.
std::optional<InlineMark> enclosing_mark(const FormatSegment& segment, std::string_view marker);

// A cursor inside an empty pair of markers, as a toggle leaves behind.
bool is_empty_marker_pair(const FormatSegment& segment, std::string_view marker);

bool is_formatted(const FormatSegment& segment, std::string_view marker);

}  // namespace tavrik::marks
