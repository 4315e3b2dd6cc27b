#pragma once
// Recognisers of single lines that work without the CommonMark parser.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/parsed_line.h"

namespace tavrik {

enum class TaskState : std::uint8_t { Unchecked, Checked };

struct ListPrefix {
    std::string indent;
    std::string marker;  // with the one space or tab after it; a lone ">" reads as "> "
    std::size_t content_start = 0;
    std::optional<TaskState> task;

    friend bool operator==(const ListPrefix&, const ListPrefix&) = default;
};

struct CalloutHeader {
    std::size_t marker_start = 0;
    std::size_t content_start = 0;
    std::uint8_t kind = 0;  // CalloutKind code
    std::uint8_t fold = 2;  // 0 open, 1 folded, 2 none

    friend bool operator==(const CalloutHeader&, const CalloutHeader&) = default;
};

// The complete styling of a line shaped like '[label]: destination title'.
std::optional<std::vector<StyleRun>> link_reference_runs(std::string_view line);

// (fence character, run length) when the text opens a fenced code block.
std::optional<std::pair<char, std::size_t>> fence_opener(std::string_view text);

std::optional<CalloutHeader> callout_header(std::string_view line, std::size_t depth);

std::optional<ListPrefix> parse_list_prefix(std::string_view line);

}  // namespace tavrik
