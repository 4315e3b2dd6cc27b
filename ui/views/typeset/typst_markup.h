#pragma once
// The Typst-style markup the typesetter reads: paragraphs, `=` headings, `*strong*`, `_emph_`,
// raw text inline and fenced, `-` and `+` lists, `\` line breaks, escapes, comments, and
// formulas between dollar signs. Set and show rules are refused like anything else outside
// this, with the place they start; the page's rules come with the call.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/kit/theme/theme.h"

namespace tavrik::typeset {

class TypesetWorld;

inline constexpr std::size_t kTypstSourceLimit = 256 * 1024;
inline constexpr std::size_t kTypstNestingLimit = 256;

// One piece of a paragraph.
struct Span {
    enum class Kind : std::uint8_t { Text, Math, Break };
    Kind kind = Kind::Text;
    std::string text;  // Text: the characters; Math: the formula between the dollar signs
    bool strong = false, emph = false, raw = false;
    std::size_t at = 0;  // byte offset in the document
};

struct Block {
    enum class Kind : std::uint8_t { Paragraph, Heading, ListItem, Raw, Math };
    Kind kind = Kind::Paragraph;
    int level = 0;         // Heading: 1 for `=`; ListItem: nesting depth from 0
    bool ordered = false;  // ListItem of a `+` list
    int number = 0;        // ListItem of a `+` list: its number
    std::vector<Span> spans;
    std::string math;  // Math: a display formula's source
    std::size_t at = 0;
};

// The page, text and heading settings a block is set with.
struct PageRules {
    double width = 540.0;  // points
    double text_size = 12.0;
    std::optional<std::string> text_font, raw_font;
    Rgb8 text_fill{0, 0, 0}, heading_fill{0, 0, 0};
};

struct TypstDocument {
    PageRules rules;
    std::vector<Block> blocks;
};

// A refusal: the message and, when known, the byte offset in the document it points at.
struct Diagnostic {
    std::string message;
    std::optional<std::size_t> at;
};

using Parsed = std::variant<TypstDocument, Diagnostic>;

// Reads the world's main source, to be set by `rules`. Files the text asks for are asked of the
// world, which refuses them.
Parsed parse_typst(const TypesetWorld& world, PageRules rules);

}  // namespace tavrik::typeset
