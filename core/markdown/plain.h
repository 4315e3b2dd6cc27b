#pragma once
// A note in this system's dialect turned into portable Markdown: wiki links become standard
// links and pictures, highlights and "__" underlines become HTML, comments disappear, colon
// lines are emptied, and the front matter goes unless kept.

#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// Turns the note part of a wiki link into a path relative to the converted note's folder.
class PlainLinkResolver {
public:
    virtual ~PlainLinkResolver() = default;
    virtual std::optional<std::string> resolve(std::string_view note_part) const = 0;
};

std::string markdown_to_plain(std::string_view text, bool keep_front_matter,
                              const PlainLinkResolver& resolver);

// The text with its "%%" comments left out as markdown_to_plain leaves them out; a line that
// held only comments goes whole.
std::string without_comments(std::string_view text);

std::string heading_anchor(std::string_view heading);
std::string markdown_destination(std::string_view path);
std::string relative_path(std::string_view base, std::string_view target);

}  // namespace tavrik
