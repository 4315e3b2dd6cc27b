#pragma once
// Shared steps of the line commands.

#include <vector>

#include "core/document/document.h"

namespace tavrik {

// Carries the selections through `changes` and commits them as one step of kind other.
void commit_line_changes(Document& doc, std::vector<TextChange> changes);

// A line the line commands leave alone: a code or other non-text kind, or role 10 or 17.
bool is_literal_line(const ParsedLine& line);

}  // namespace tavrik
