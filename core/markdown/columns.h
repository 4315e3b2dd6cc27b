#pragma once
// ":::" colon lines: column blocks laid out side by side, and the alignment containers that
// share their syntax.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/markdown/parse_state.h"

namespace tavrik {

struct ColonFence {
    enum class Kind : std::uint8_t { Columns, Column, Align, Other, Close };
    Kind kind = Kind::Other;
    std::optional<std::uint8_t> width;  // Column: percent 1 to 100
    std::uint8_t alignment = 0;         // Align: 1 left, 2 center, 3 right

    friend bool operator==(const ColonFence&, const ColonFence&) = default;
};

struct ColumnEntry {
    std::size_t first_line = 0;
    std::size_t close_line = 0;
    std::optional<std::uint8_t> width;

    friend bool operator==(const ColumnEntry&, const ColumnEntry&) = default;
};

struct ColumnBlock {
    std::vector<ColumnEntry> columns;
    std::size_t open_line = 0;
    std::size_t close_line = 0;

    friend bool operator==(const ColumnBlock&, const ColumnBlock&) = default;
};

std::optional<ColonFence> read_colon_fence(std::string_view line);

std::optional<std::uint8_t> alignment_from_word(std::string_view word);

std::vector<ColumnBlock> find_column_blocks(std::size_t first, std::size_t end,
                                            const ParseState& state,
                                            const std::vector<std::uint8_t>& eligible);

void mark_colon_fence_line(ParseState& state, std::size_t line, LineRole role);

std::vector<float> column_shares(const ColumnBlock& block);

}  // namespace tavrik
