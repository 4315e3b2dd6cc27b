#include "core/markdown/selection_clamp.h"

#include <algorithm>

namespace tavrik {

std::vector<Selection> clamp_selections(std::vector<Selection> selections, const Rope& text) {
    const CharIdx len = text.len_chars();
    for (Selection& s : selections) {
        s.anchor = std::min(s.anchor, len);
        s.head = std::min(s.head, len);
    }
    return selections;
}

}  // namespace tavrik
