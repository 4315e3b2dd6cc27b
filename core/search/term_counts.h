#pragma once
// Case-insensitive (ASCII) finds of search terms in a note's text, and each term's count as a
// score reads it: on the processor's widest blocks where it has them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrik {

std::optional<std::size_t> find_ascii_ci(std::string_view haystack, std::string_view needle,
                                         std::size_t from);

// A term's occurrences in one text as a score reads them: up to a number of places one after
// another without overlap, and whether one of the first four stands on a heading line.
struct TermCount {
    std::uint64_t count = 0;
    bool heading = false;
};

// Each term's count in the text, out[k] for terms[k], up to `most` places one after another
// without overlap: up to four terms at a time in one pass where the processor and the terms
// allow it, else one walk per term.
void count_terms(std::string_view text, std::span<const std::string> terms, int most, std::span<TermCount> out);

}  // namespace tavrik
