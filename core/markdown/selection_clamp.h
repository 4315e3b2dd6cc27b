#pragma once

#include <vector>

#include "core/document/rope.h"
#include "core/document/selection.h"

namespace tavrik {

// Lowers every anchor and head to at most the text's character count; the rest is kept.
std::vector<Selection> clamp_selections(std::vector<Selection> selections, const Rope& text);

}  // namespace tavrik
