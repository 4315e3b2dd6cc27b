#pragma once
// The inline HTML tags of a whole text: every "<...>" outside code spans, the pairs of
// colour tags, and the colour tags that have no partner.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavrik {

struct TagRange {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const TagRange&, const TagRange&) = default;
};

struct StyleTagPair {
    TagRange open;
    TagRange close;

    friend bool operator==(const StyleTagPair&, const StyleTagPair&) = default;
};

std::vector<TagRange> html_tag_ranges(std::string_view text);
std::vector<StyleTagPair> find_style_tags(std::string_view text);
// The span and font tags to remove to leave the text balanced, sorted by start.
std::vector<TagRange> unbalanced_color_tags(std::string_view text);

}  // namespace tavrik
