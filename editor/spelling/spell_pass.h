#pragma once
// Spelling of the visible lines: the words of each eligible line are checked once per distinct
// line text and service generation, and the misspelt ones kept per line for painting. A line
// with any answer not ready is not kept, so it is checked again on a later frame.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/spelling/word_checker.h"
#include "shared/units.h"

namespace tavrik {

class Rope;
struct ParsedLine;

struct SpellRange {
    std::uint64_t start = 0;  // chars within the line
    std::uint64_t end = 0;
    friend bool operator==(const SpellRange&, const SpellRange&) = default;
};

struct SpellLine {
    std::uint64_t hash = 0;
    std::vector<SpellRange> misspelt;
};

struct SpellCache {
    std::unordered_map<std::uint64_t, SpellLine> lines;
    std::uint64_t generation = 0;
};

inline constexpr std::size_t spell_cache_max_lines = 4096;
// Runs with any of these bits hold no prose: code, addresses, wiki links, tags, hidden markup,
// list markers, faint and muted text, style spans and formulas.
inline constexpr std::uint32_t spell_skip_mask = 0x1B7C8;

struct SpellByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const SpellByteRange&, const SpellByteRange&) = default;
};

// A line on screen and the bytes of it that are checked: all of it, or, for a line laid out a
// stretch at a time, that stretch.
struct SpellSpan {
    LineIdx line;
    std::size_t from = 0;
    std::size_t to = static_cast<std::size_t>(-1);
};

// The checked bytes of a span (moved out to character boundaries), where they start in the
// line, and the hash the cache keeps for them.
struct SpellText {
    std::string text;
    std::size_t from = 0;         // bytes within the line
    std::uint64_t from_char = 0;  // chars within the line
    std::uint64_t hash = 0;
};
SpellText spell_text_of(const Rope& rope, const SpellSpan& span);

// `visible`: the source lines, or stretches of them, on screen (the lines of column blocks
// after their block's line).
void spell_check_spans(SpellCache& cache, WordChecker& checker, const Rope& rope,
                       const std::vector<ParsedLine>& lines, const std::vector<SpellSpan>& visible);

// The words to check in text[start, end), as byte ranges of `text`: chunks between white
// space, skipped chunks left out, then the words of each chunk (all of them; the pass looks up
// only the checkable ones).
std::vector<SpellByteRange> spell_chunks(std::string_view text, std::size_t start, std::size_t end);
std::vector<SpellByteRange> spell_words(std::string_view text, std::size_t start, std::size_t end);

// The hash of a line's text as the cache keeps it.
std::uint64_t spell_line_hash(std::string_view line);

// Whether a parsed line's words are checked at all.
bool spell_line_eligible(const ParsedLine& line);

// The trimmed, non-empty lines of a personal word list's text, in file order, repeats kept.
std::vector<std::string> personal_word_list(std::string_view text);
// The trimmed, non-empty lines of the personal word list ("words.txt" in the configuration
// home); empty when it is missing or not UTF-8.
std::vector<std::string> read_personal_words_from(const std::filesystem::path& file);

}  // namespace tavrik
