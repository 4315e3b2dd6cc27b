#pragma once
// Copies of drawing elements with fresh ids, seeds and groups; references between the copied
// elements follow the copies, references to elements outside the list are cut.

#include <string>
#include <vector>

#include "core/excalidraw/drawing.h"

namespace tavrik {

std::vector<DrawingElement> copy_elements(const std::vector<DrawingElement>& elements);

// What a duplicate of the selection takes, in stored order: the live selected elements and
// the live texts bound inside them.
std::vector<DrawingElement> selected_elements_to_duplicate(const std::vector<DrawingElement>& elements,
                                                           const std::vector<std::string>& selected);

}  // namespace tavrik
