#pragma once
// Matching and replacing for the find bar: a plain case-sensitive search, or a regular
// expression (the query itself, or the query escaped) that is multi-line, Unicode, folded for
// case unless asked not to, and limited to 1 MiB compiled. Works on the note as one UTF-8 text
// and answers in byte offsets; the caller converts them to char indices.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/result.h"
#include "shared/units.h"

namespace tavrik {

// A compiled find pattern; the regular-expression library stays in the .cpp.
struct FindRegex;
using FindPattern = std::shared_ptr<const FindRegex>;

struct FindByteRange {
    ByteIdx start;
    ByteIdx end;
    friend bool operator==(const FindByteRange&, const FindByteRange&) = default;
};

inline constexpr std::size_t find_match_limit = 10'000;
inline constexpr std::int64_t find_pattern_max_mem = 1 << 20;

// False for an empty query and for a case-sensitive plain search, which need no pattern.
bool find_needs_pattern(std::string_view query, bool match_case, bool regex);

// The library's message, tidied, when the pattern does not compile.
Result<FindPattern> compile_find_pattern(std::string_view query, bool match_case, bool regex);

// Non-overlapping matches left to right: the pattern's when given, else the query as a plain
// case-sensitive substring. After an empty match the search moves on one character. At most
// `limit` ranges when a limit is given.
std::vector<FindByteRange> find_matches(std::string_view text, std::string_view query,
                                        const FindRegex* pattern,
                                        std::optional<std::size_t> limit);

struct Replacer {
    std::string query;
    std::string replacement;
    FindPattern pattern;  // null: plain search (or empty query)
    bool match_case = false;
    bool regex = false;
};

struct ReplaceEdit {
    ByteIdx start;
    ByteIdx end;
    std::string text;
    friend bool operator==(const ReplaceEdit&, const ReplaceEdit&) = default;
};

Result<Replacer> prepare_replacement(std::string_view query, std::string_view replacement,
                                     bool match_case, bool regex);

// One edit per match, found without a limit; in regex mode the template is expanded with the
// match's groups, otherwise taken literally.
std::vector<ReplaceEdit> replacement_edits(const Replacer& replacer, std::string_view text);

// The text with every match replaced, and the count; none when the pattern does not compile.
std::optional<std::pair<std::string, std::size_t>> replace_all_matches(
    std::string_view text, std::string_view query, std::string_view replacement, bool match_case,
    bool regex);

// The text to put in place of the match start..end. In regex mode the first match found from
// `start` must span exactly start..end, else none.
std::optional<std::string> replace_one_match(std::string_view text, ByteIdx start, ByteIdx end,
                                             std::string_view query,
                                             std::string_view replacement, bool match_case,
                                             bool regex);

// "$1", "${1}" and "${name}" stand for a group's text (empty when the group did not take part
// or does not exist), "$$" for one "$"; any other "$" stays as written.
std::string expand_replacement(std::string_view template_text, const FindRegex& pattern,
                               const std::vector<std::optional<std::string_view>>& groups);

}  // namespace tavrik
