#pragma once
// Change lists: TextChanges that replace character ranges all at once, with positions in the
// text before the list; and the rules that carry positions and selections through them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/text/selection.h"
#include "shared/units.h"

namespace tavrik {

// Replaces the characters from..to (exclusive) by `text`.
struct TextChange {
    std::string text;
    CharIdx from;
    CharIdx to;

    bool is_insertion() const { return from == to; }
    friend bool operator==(const TextChange&, const TextChange&) = default;
};

// One applied change list and its undo; `inverse` has positions in the text after `changes`.
struct UndoTxn {
    std::vector<TextChange> changes;
    std::vector<TextChange> inverse;

    friend bool operator==(const UndoTxn&, const UndoTxn&) = default;
};

// Characters inserted minus characters removed.
std::ptrdiff_t change_shift(const TextChange& change);

// Byte length of the texts of every change and inverse change.
std::size_t change_text_bytes(const UndoTxn& txn);

// Start rule: a position inside a replaced range moves to its start; text inserted exactly at
// the position pushes it behind the insertion.
CharIdx carry_start(CharIdx pos, const std::vector<TextChange>& changes);
// End rule: as the start rule, but an insertion exactly at the position leaves it in front.
CharIdx carry_end(CharIdx pos, const std::vector<TextChange>& changes);

// Both ends of every selection by the start rule; goal_x is dropped.
std::vector<Selection> carry_selections(const std::vector<Selection>& selections,
                                        const std::vector<TextChange>& changes);

// `planned` holds one entry per old selection: a new selection, or nothing to keep the old one
// carried through the changes.
std::vector<Selection> settle_selections(const std::vector<std::optional<Selection>>& planned,
                                         const std::vector<Selection>& old,
                                         const std::vector<TextChange>& changes);

// A range keeps text inserted at either edge outside it; an empty range maps by the end rule.
std::pair<CharIdx, CharIdx> map_range_through_changes(CharIdx start, CharIdx end,
                                                      const std::vector<TextChange>& changes);

}  // namespace tavrik
