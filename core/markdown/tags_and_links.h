#pragma once
// A note's tags and outgoing links from one CommonMark pass over its body, equal to
// extract_tags and note_links.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/links.h"

namespace tavrik {

struct TagsAndLinks {
    std::vector<std::string> tags;
    std::vector<NoteLink> links;
};

// front_lines: the note's front_matter_lines.
TagsAndLinks tags_and_links(std::string_view text, const std::optional<std::vector<std::string_view>>& front_lines);

}  // namespace tavrik
