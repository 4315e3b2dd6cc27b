#pragma once
// A note's tags: from the front matter's "tag"/"tags" property and the "#tags" of the body.
// Tags are texts without the leading "#"; "a/b" nests under "a".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/parsed_line.h"

namespace tavrik {

struct TagEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string replacement;

    friend bool operator==(const TagEdit&, const TagEdit&) = default;
};

std::vector<std::string> front_matter_tags(std::string_view text);
// The same from the lines front_matter_lines gave for the note.
std::vector<std::string> front_matter_tags(const std::optional<std::vector<std::string_view>>& lines);
std::vector<std::string> extract_tags(std::string_view text);
// The same with the note's front_matter_lines already read.
std::vector<std::string> extract_tags(std::string_view text,
                                      const std::optional<std::vector<std::string_view>>& front_lines);
// The tags of the front matter's lines, then those of the body's TAG runs (note byte ranges,
// as body_tag_runs gives them), each once.
std::vector<std::string> tags_from_runs(std::string_view text,
                                        const std::optional<std::vector<std::string_view>>& front_lines,
                                        const std::vector<std::pair<std::size_t, std::size_t>>& runs);
// False when no "#" in the text is followed by a character a tag name may begin with: then
// no line of the body can carry a tag.
bool may_hold_tag(std::string_view text);
bool is_valid_tag(std::string_view name);
// The range of each tag name (without its "#") in the note, front-matter values included.
std::vector<std::pair<std::size_t, std::size_t>> tag_ranges(std::string_view text);
// The edits renaming the tag and the tags nested under it, in text order, compared without
// regard to case; a leading "#" of either tag is ignored. Each covers the name without its "#".
std::vector<TagEdit> rename_tag_edits(std::string_view text, std::string_view old_tag,
                                      std::string_view new_tag);

}  // namespace tavrik
