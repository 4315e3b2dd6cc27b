#pragma once
// Writing inline colour: the line classes the colour command distinguishes and the rewrite of
// one line or cell so that a range carries exactly one colour (or none).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/parsed_line.h"

namespace tavrik {

enum class ColorLineKind : std::uint8_t { Skip, Text, TableRow };

struct RecoloredText {
    std::string text;
    std::size_t content_from = 0;  // bytes of `text`
    std::size_t content_to = 0;
};

ColorLineKind color_line_kind(const ParsedLine* parsed, std::string_view text);

// `from`..`to` are byte offsets into `text`; no colour strips colour from the range.
RecoloredText recolor_range(std::string_view text, std::size_t from, std::size_t to,
                            const std::optional<std::string>& color);

// Bytes from..to of `text`, leaving out every removal range lying wholly inside from..to.
std::string text_without_ranges(std::string_view text,
                                const std::vector<std::pair<std::size_t, std::size_t>>& removals,
                                std::size_t from, std::size_t to);

// A colour name safe to write into a tag: ASCII letters, or "#" and 3, 4, 6 or 8 hex digits.
bool is_acceptable_color_name(std::string_view name);

std::string color_open_tag(std::string_view color);

}  // namespace tavrik
