#pragma once
// Reading markup the way a browser does, for the page's safety checks: case folding, tags with
// their attributes, and where a comment ends.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::markup {

// ASCII case folding, as HTML reads tag and attribute names.
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
std::string lowered(std::string_view s);

struct Tag {
    std::size_t end = 0;  // just after its ">"
    bool closing = false;
    std::string name;  // lower-cased
    std::string head;  // "<" and the name as written, "/" included
    struct Attribute {
        std::string name;  // lower-cased
        std::string value;
        std::string_view written;  // with the blanks before it
    };
    std::vector<Attribute> attributes;
    std::string_view tail;  // blanks and "/" before the ">"
};

// Reads a tag the way a browser does: quoted values may hold ">"; none when the text ends
// before the tag does.
std::optional<Tag> read_tag(std::string_view html, std::size_t lt);

// Where `needle` (lower case) first stands in `hay` from `from` on, in any case.
std::size_t find_ci(std::string_view hay, std::string_view needle, std::size_t from);

// Just after the end of the comment that begins at "<!--", where a browser ends it: "<!-->"
// and "<!--->" end at once, others at the first "-->" or "--!>".
std::optional<std::size_t> comment_end(std::string_view markup, std::size_t lt);

}  // namespace tavrik::markup
