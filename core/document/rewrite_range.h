#pragma once
// The one edit transaction of features that rewrite a stretch of text wholesale (table
// write-backs, tidying, Replace all): only the part that really differs is changed and
// recorded, and a single caret is left where the caller's rule puts it.

#include <functional>
#include <string_view>

#include "core/document/document.h"

namespace tavrik {

// Given the text after the change, the char index of the caret.
using CaretRule = std::function<CharIdx(const Rope&)>;

// Replaces start..end (start <= end <= length) by `text` (line breaks in the note's ending) as one undo
// step of `kind`, joined with the newest step as Document::apply_edit joins. A replacement
// equal to the range changes and records nothing; the caret rule still places the caret.
void rewrite_range(Document& doc, CharIdx start, CharIdx end, std::string_view text,
                   StepKind kind, const CaretRule& caret);

}  // namespace tavrik
