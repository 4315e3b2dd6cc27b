#pragma once
// A fence typed on a new item's line: after Return in a list item the next line holds the
// item's marker, so three backticks or tildes typed behind it are meant as a fenced block
// inside the item above, not as a new item around an empty block.

#include "core/document/document.h"

namespace tavrik {

// When the single caret ends a line that holds only a list marker (with or without an empty
// task box, which Return carries on from a task item) and "```" or "~~~", and the
// line above is an item at the same indentation, the marker gives way to the indentation of
// that item's text, joined to the typing's undo step. True when it did.
bool open_fence_in_item(Document& doc);

}  // namespace tavrik
