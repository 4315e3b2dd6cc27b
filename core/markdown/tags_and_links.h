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

    friend bool operator==(const TagsAndLinks&, const TagsAndLinks&) = default;
};

// front_lines: the note's front_matter_lines. A note written in plain paragraphs, headings,
// "- " items and backtick fences with wiki links, inline links and tags is read by a direct
// scan of its lines; any other note takes the full pass. Both give the same result.
TagsAndLinks tags_and_links(std::string_view text, const std::optional<std::vector<std::string_view>>& front_lines);

// The two readings on their own, for the tests that hold one against the other: the full
// pass, and the direct scan (nullopt for a note holding a construct it leaves to the pass).
TagsAndLinks parsed_tags_and_links(std::string_view text,
                                   const std::optional<std::vector<std::string_view>>& front_lines);
std::optional<TagsAndLinks> scanned_tags_and_links(std::string_view text,
                                                   const std::optional<std::vector<std::string_view>>& front_lines);

}  // namespace tavrik
