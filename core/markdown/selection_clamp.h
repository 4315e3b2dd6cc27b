#pragma once

#include <vector>

#include "core/text/rope.h"
#include "core/text/selection.h"

namespace tavrik {

// Lowers every anchor and head to at most the text's character count; the rest is kept.
std::vector<Selection> clamp_selections(std::vector<Selection> selections, const Rope& text);

}  // namespace tavrik
