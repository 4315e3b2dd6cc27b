#pragma once
// Parses one Rune source into a syntax tree. Nesting is limited (kMaxNesting levels of
// expressions, patterns and blocks), so no input makes the parser, the compiler or the tree's
// destruction recurse without bound.

#include <optional>
#include <string_view>

#include "script/ast.h"
#include "script/diagnostics.h"

namespace tavrik::script {

inline constexpr int kMaxNesting = 128;

struct ParseResult {
    ParsedFile file;
    std::optional<Diagnostic> error;
};

ParseResult parse_source(std::string_view text, std::uint32_t source);

}  // namespace tavrik::script
