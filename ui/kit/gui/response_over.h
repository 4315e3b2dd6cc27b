#pragma once
// Sensing a rectangle that lies over the child regions of its own window, drawn before it (a
// grip on a region's edge): the children do not take the pointer from it.

#include "ui/kit/gui/response.h"

namespace tavrik {

Response interact_over_children(const ImRect& rect, Id id, Sense sense);

}  // namespace tavrik
