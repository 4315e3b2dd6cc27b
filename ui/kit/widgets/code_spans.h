#pragma once
// Highlighting results as the code view reads them, and the plain texts it lays out.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

enum class SyntaxKind : std::uint8_t {
    Keyword = 0,
    String = 1,
    Comment = 2,
    Function = 3,
    Type = 4,
    Number = 5,
    Property = 6,
    Punctuation = 7,  // and any value above
};

struct CodeSpan {
    std::uint32_t start = 0;  // bytes within the line
    std::uint32_t end = 0;
    SyntaxKind kind = SyntaxKind::Punctuation;
};

// One span list per line of the code, in line order; shared and read-only while drawn.
using CodeSpans = std::vector<std::vector<CodeSpan>>;
using CodeSpansPtr = std::shared_ptr<const CodeSpans>;

// A piece of one line: a byte range in the base colour (no kind) or in a kind's colour.
struct CodePiece {
    std::size_t start = 0;
    std::size_t end = 0;
    std::optional<SyntaxKind> kind = {};
    friend bool operator==(const CodePiece&, const CodePiece&) = default;
};

// Walks a line's spans in order; a span that is reversed, reaches past the line, overlaps the
// previous one or does not fall on character boundaries stops the walk, and the rest of the
// line is plain. Empty pieces are left out.
std::vector<CodePiece> code_line_pieces(std::string_view line, const std::vector<CodeSpan>* spans);

// The line numbers from `first` to `last` (from 1), each right-aligned to `width` with blanks.
std::vector<std::string> gutter_numbers(std::size_t first, std::size_t last, std::size_t width);
// "1\n2\n...": the numbers 1 to the line count, right-aligned with blanks.
std::string line_numbers_text(std::string_view code);

}  // namespace tavrik
