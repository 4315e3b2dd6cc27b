#pragma once
// Adding and removing one inline marker around a formatting segment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/document/format_segments.h"

namespace tavrik {

struct MarkerEdit {
    std::string text;
    std::uint64_t from = 0;  // Document positions
    std::uint64_t to = 0;
    // The selection afterwards, in characters from the start of `text`.
    std::uint64_t caret_start = 0;
    std::uint64_t caret_end = 0;
};

std::optional<MarkerEdit> marker_edit(const FormatSegment& segment, std::string_view marker,
                                      bool adding);

}  // namespace tavrik
