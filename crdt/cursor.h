#pragma once
// Cursors: stable positions in a page's text, encoded as yjs's relative positions
// (encodeRelativePosition). A character position p of a text of n characters is attached to
// character p itself (assoc 0) when p < n, and to the after side of the last character
// (assoc -1) when p >= n > 0; an empty text gives empty bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crdt/page_doc.h"
#include "shared/units.h"

namespace tavrik::crdt {

std::vector<std::uint8_t> make_cursor(const PageDoc& page, CharIdx position);

// The cursor's character position now; none for empty or damaged bytes, or a cursor this
// document can't place (its character unknown here, collected, or in another container).
std::optional<CharIdx> resolve_cursor(const PageDoc& page, std::span<const std::uint8_t> cursor);

}  // namespace tavrik::crdt
