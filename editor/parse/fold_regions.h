#pragma once
// Foldable sections of a note: callouts, heading sections, list items and details blocks,
// each with a key that stays the same across unrelated edits.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "editor/model/derived_lists.h"

namespace tavrik {

// SipHash-1-3 (zero keys) of the kind byte, the header text and 0xff, and the occurrence as
// eight little-endian bytes; a callout's key covers only the header text and 0xff.
std::uint64_t fold_key(FoldKind kind, std::string_view header_text, std::uint64_t occurrence);

// Every foldable section, callouts first, then headings, list items and details blocks.
std::vector<FoldEntry> build_fold_regions(const std::vector<ParsedLine>& lines, const Rope& text);

// Each entry moved over the edit; none when one of them cannot be.
std::optional<std::vector<FoldEntry>> carry_fold_list(const std::vector<FoldEntry>& folds,
                                                      const LineShift& edit);

// The fold list after a partial parse of lines c..d (now c..e; `before` their old records)
// that, before and after, head no section and hold no quote or '<': entries below moved, the
// ends of the sections above that reach the edit found again. None when a section appears or
// goes, or the scan near the edit runs long; the list is then built again.
std::optional<std::vector<FoldEntry>> refit_fold_list(const std::vector<FoldEntry>& folds, const LineShift& edit,
                                                      const std::vector<ParsedLine>& before, const Rope& old_text,
                                                      const std::vector<ParsedLine>& lines, const Rope& text);

// Whether typing blank lines at the edit changes a section's shape: a list item holding the
// first changed line does, and so does a heading section ending at or above it with only blank
// lines between. `blank(k)` says whether old line k is blank; it is asked about the blank run
// just above the first changed line and the line above that run, nothing else.
bool blank_edit_reaches_region(const std::vector<FoldEntry>& folds, const LineShift& edit,
                               const std::function<bool(std::uint64_t)>& blank);

// Entries numbered from `first`; folded when the default differs from being toggled.
std::vector<std::size_t> folded_sections_of(const std::vector<FoldEntry>& folds, std::size_t first,
                                            const std::unordered_set<std::uint64_t>& toggles);

// The `<details` line above each details section headed by its own `<summary` line. A section
// headed on the `<details` line itself hides nothing above it.
std::vector<LineIdx> details_lines_of(const std::vector<FoldEntry>& folds, std::size_t line_count,
                                      const Rope& text);

}  // namespace tavrik
