#pragma once
// Read-only questions the application and the editor's own passes ask of a note: the word
// count, the caret's line and column, the bare web addresses, the outline's headings, the
// drawn blocks for the viewer, and the caret step over hidden style tags.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document/document.h"
#include "core/markdown/parsed_line.h"

namespace tavrik {

// The words of the text from the start of `first` to the start of `end` (a line at or past the
// line count stands for the text's end). A word is a maximal run of non-White_Space characters.
std::uint64_t words_in_lines(const Rope& text, LineIdx first, LineIdx end);

// The editor's word-count cache: recounts only the lines an edit changed.
struct WordCountCache {
    std::optional<std::uint64_t> version;  // the edit version counted
    std::uint64_t count = 0;               // every word of the text
    std::uint64_t body = 0;                // the words after the front matter: what is shown
    std::optional<Rope> snapshot;  // the text counted
};
// The note's words, its front matter's not counted.
std::uint64_t word_count(WordCountCache& cache, const Document& doc);

// 1-based line and column (in characters) of the primary selection's head.
std::pair<std::uint64_t, std::uint64_t> caret_line_column(const Document& doc);

// A web address written bare: its first character's char index and its text as written.
struct BareLink {
    CharIdx start;
    std::string text;
    friend bool operator==(const BareLink&, const BareLink&) = default;
};

// The parse and whether it describes the current text.
struct NoteParse {
    const Rope& text;
    const std::vector<ParsedLine>& lines;
    bool current = false;
};

std::vector<BareLink> bare_links_of_line(const NoteParse& note, LineIdx line);
// The address holding the position; the position right after its last character counts.
std::optional<BareLink> bare_link_at(const NoteParse& note, CharIdx position);
std::vector<BareLink> bare_links_of_note(const NoteParse& note);

struct OutlineEntry {
    LineIdx line;
    std::uint8_t level = 0;
    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};
// Headings of `lines`, the editor's parsed lines from index `i0` on; `all` is the whole list.
std::vector<OutlineEntry> outline_headings(std::span<const ParsedLine> lines, std::size_t i0,
                                           const std::vector<ParsedLine>& all);

// Which drawn blocks the viewer pages through when the figure on `clicked` is opened: the
// indexes of the blocks that are not "math", and the start among them; none when no such
// block starts on the clicked line (the viewer then shows the clicked figure alone).
struct DrawnBlockPick {
    std::vector<std::size_t> blocks;
    std::size_t start = 0;
};
std::optional<DrawnBlockPick> pick_drawn_blocks(
    const std::vector<std::pair<std::string_view, LineIdx>>& language_and_first_line, LineIdx clicked);

}  // namespace tavrik
