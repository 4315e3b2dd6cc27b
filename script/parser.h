#pragma once
// Parses one Rune source into a syntax tree. Nesting is limited (kMaxNesting levels of
// expressions, patterns and blocks; a chain of binary operators, walked in loops, counts
// once), so no input makes the parser, the compiler or the tree's destruction recurse without
// bound; a source is at most kMaxScriptBytes of UTF-8 and kMaxScriptTokens tokens, so what
// compiling takes stays bounded.

#include <cstddef>
#include <optional>
#include <string_view>

#include "script/ast.h"
#include "script/diagnostics.h"

namespace tavrik::script {

inline constexpr int kMaxNesting = 128;
inline constexpr std::size_t kMaxScriptBytes = 4 * 1024 * 1024;
inline constexpr std::string_view kMaxScriptSizeText = "4 MiB";
inline constexpr std::size_t kMaxScriptTokens = 500'000;

struct ParseResult {
    ParsedFile file;
    std::vector<Diagnostic> errors;  // in the order of the file; none when it parsed
};

// `tokens_before` counts the tokens of the sources parsed before this one, for the limit on
// all of them together; the result adds this source's.
ParseResult parse_source(std::string_view text, std::uint32_t source, std::size_t* tokens_before = nullptr);

}  // namespace tavrik::script
