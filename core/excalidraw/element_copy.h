#pragma once
// Copies of drawing elements with fresh ids, seeds and groups; references between the copied
// elements follow the copies, references to elements outside the list are cut.

#include <string>
#include <vector>

#include "core/excalidraw/drawing.h"

namespace tavrik {

std::vector<DrawingElement> copy_elements(const std::vector<DrawingElement>& elements);

}  // namespace tavrik
