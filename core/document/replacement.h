#pragma once
// Per-selection replacements: the rewrite that keeps colour spans whole across one replaced
// range, and the commit that turns one replacement per selection into one edit.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/document/document.h"

namespace tavrik {

struct AdjustedReplacement {
    // Where the caret goes, in characters from the start of `text`; only when rewritten.
    std::optional<std::pair<std::size_t, std::size_t>> caret;
    std::string text;
    CharIdx from;
    CharIdx to;
};

AdjustedReplacement adjust_replacement(const Rope& rope, CharIdx from, CharIdx to,
                                       std::string text);

// One selection's proposed replacement; `adjust` sends it through adjust_replacement.
struct Replacement {
    CharIdx from;
    CharIdx to;
    std::string text;
    bool adjust = true;
};

// Commits `changes` (ascending, positions before the edit) as one step; each selection takes its
// planned replacement or, with none planned, is carried through the changes.
void commit_planned(Document& doc, std::vector<TextChange> changes,
                    const std::vector<std::optional<Selection>>& planned, StepKind kind);

// Commits one optional replacement per selection (in the Document's order) as one step: a
// replacement overlapping an accepted one is dropped, untouched selections are carried.
void commit_replacements(Document& doc, const std::vector<std::optional<Replacement>>& proposed,
                         StepKind kind);

}  // namespace tavrik
