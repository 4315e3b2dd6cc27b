#pragma once
// The find bar's state while it is open, and the steps the editor runs on it: opening with the
// selected text, the per-frame find stage, stepping through matches, the count label and the
// replace actions. Plain functions over the note's text; the editor applies what they answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/find/find_match.h"
#include "shared/units.h"

namespace tavrik {

struct FindCharRange {
    CharIdx start;
    CharIdx end;
    friend bool operator==(const FindCharRange&, const FindCharRange&) = default;
};

struct FindFlags {
    bool match_case = false;
    bool regex = false;
    friend bool operator==(const FindFlags&, const FindFlags&) = default;
};

enum class FindFocus : std::uint8_t { FindField = 0, ReplaceField = 1, None = 2 };

enum class FindAction : std::uint8_t { Next = 0, Previous = 1, Close = 2, ReplaceOne = 3, ReplaceAll = 4 };

struct FindStamp {
    std::string query;
    FindFlags flags;
    friend bool operator==(const FindStamp&, const FindStamp&) = default;
};

struct FindState {
    std::string query;
    std::string replacement;
    bool match_case = false;
    bool regex = false;
    bool replacing = false;
    bool reveal = false;
    FindFocus focus_request = FindFocus::FindField;
    CharIdx origin;
    std::vector<FindCharRange> matches;  // at most find_match_limit, in text order
    std::optional<std::size_t> current;
    std::optional<std::size_t> replaced;
    // None: no pattern is needed (or none compiled yet); a string: the query does not compile.
    std::variant<std::monostate, FindPattern, std::string> pattern;
    std::optional<FindStamp> pattern_stamp;
    std::optional<std::pair<FindStamp, std::uint64_t>> matches_stamp;  // with the edit version

    FindFlags flags() const { return {match_case, regex}; }
    bool pattern_failed() const { return std::holds_alternative<std::string>(pattern); }
};

// Opening the bar. `selected` is the primary selection's text and `selection_start` its smaller
// end; a selection holding a line break offers no query.
void open_find(std::optional<FindState>& state, std::string_view selected, CharIdx selection_start,
               FindFlags remembered);

// The replace command: opens the bar, shows the replace row (never on a read-only note) and
// moves the focus there when the query is not empty.
void open_replace(std::optional<FindState>& state, std::string_view selected,
                  CharIdx selection_start, FindFlags remembered, bool writable);

// The find stage: recompiles and recomputes only what changed. Returns the range that becomes
// the note's only selection (a reveal), if any.
std::optional<FindCharRange> run_find_stage(FindState& state, std::string_view text,
                                            std::uint64_t edit_version);

// Next or Previous: the new current match, which becomes the only selection; none when there
// are no matches.
std::optional<FindCharRange> step_find(FindState& state, FindAction action);

struct FindLabel {
    std::string text;  // empty: no label
    bool danger = false;  // the theme's danger colour, else text_faint
};
FindLabel find_count_label(const FindState& state);

// ReplaceOne: the char range to replace and its new text, or none (read-only note, stale or
// missing match, a query that is not a pattern, a regex match that moved).
struct FindReplacement {
    FindCharRange range;
    std::string text;
};
std::optional<FindReplacement> plan_replace_one(const FindState& state, std::string_view text,
                                                std::uint64_t edit_version, bool writable);
// After the editor replaced: the caret goes after the new text and the next stage reveals from
// there. Returns that caret.
CharIdx after_replace_one(FindState& state, const FindReplacement& done);

// ReplaceAll: the whole new text and the count, or none (read-only, nothing to replace).
std::optional<std::pair<std::string, std::size_t>> plan_replace_all(const FindState& state,
                                                                    std::string_view text,
                                                                    bool writable);

// Byte ranges of a text, ascending, as char ranges, in one pass.
std::vector<FindCharRange> byte_ranges_to_chars(std::string_view text,
                                                const std::vector<FindByteRange>& ranges);
// A char position of a text as a byte offset (clamped to the text's end).
ByteIdx char_to_byte(std::string_view text, CharIdx pos);

}  // namespace tavrik
