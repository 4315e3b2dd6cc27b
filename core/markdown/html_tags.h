#pragma once
// Readers of single inline HTML tags the editor understands without rendering HTML: colour
// spans, simple formatting tags and the summary of a details block.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/markdown/parsed_line.h"
#include "core/markdown/syntax.h"

namespace tavrik {

struct StyleTag {
    std::string name;  // "span" or "font"
    SyntaxStyle style;

    friend bool operator==(const StyleTag&, const StyleTag&) = default;
};

enum class TagEdge : std::uint8_t { Opening, Closing, Neither };

// An opening colour tag: a span with a colour or background style, or a font with a colour.
std::optional<StyleTag> read_style_tag(std::string_view tag);

std::optional<std::string> attribute_value(std::string_view attrs, std::string_view name);

std::optional<std::string> closing_tag_name(std::string_view tag);

std::pair<StyleMask, TagEdge> simple_tag_style(std::string_view tag);

// The text of the first summary element, as offsets into html.
std::optional<std::pair<std::size_t, std::size_t>> summary_range(std::string_view html);

}  // namespace tavrik
