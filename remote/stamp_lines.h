#pragma once
// The stamps the application rewrites on every save (the lines of a page's front matter whose
// keys it is given, such as "updated") travel whole: a changed stamp line is written as one
// deletion of the old line and one insertion of the new. Two computers that stamp one page
// concurrently then leave two whole lines side by side, never one garbled line, and every
// computer that merges them keeps the first in the document's order: deletions of the same
// lines agree, so all of them end with one stamp line of each key in one front matter.

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crdt/page_doc.h"

namespace tavrik::remote {

// Writes the text into the page: its changed stamp lines whole, then the rest by a character
// difference. False when the page held the text already.
bool write_page_text(crdt::PageDoc& page, std::string_view text, const std::vector<std::string>& stamp_keys,
                     std::chrono::milliseconds deadline = std::chrono::milliseconds(50));

// After a merge: deletes each stamp line of the front matter at the top but the first of its
// key, and the blocks below the front matter (at the top, or just below what someone typed
// above it) that hold nothing but stamp lines (made at once on two computers for a page that
// had none). Whether the page changed.
bool drop_merged_stamps(crdt::PageDoc& page, const std::vector<std::string>& stamp_keys);

// The stamp lines of the text's front matter, as byte ranges [start, end) past their line
// breaks, in order.
std::vector<std::pair<std::size_t, std::size_t>> stamp_line_spans(std::string_view text,
                                                                  const std::vector<std::string>& stamp_keys);

}  // namespace tavrik::remote
