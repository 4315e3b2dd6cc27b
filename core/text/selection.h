#pragma once
// One caret or selected range of a Document, in character indexes.

#include <algorithm>
#include <optional>

#include "shared/units.h"

namespace tavrik {

struct Selection {
    CharIdx anchor;  // the fixed end
    CharIdx head;    // the moving end, where the caret is drawn
    // Horizontal layout position that vertical caret moves keep aiming at.
    std::optional<float> goal_x;

    static Selection caret(CharIdx at) { return Selection{at, at, std::nullopt}; }

    CharIdx start() const { return std::min(anchor, head); }
    CharIdx end() const { return std::max(anchor, head); }
    bool is_empty() const { return anchor == head; }
    bool is_backward() const { return head < anchor; }

    // Same ends; goal_x is layout state and is not compared.
    bool same_range(const Selection& other) const {
        return anchor == other.anchor && head == other.head;
    }
};

}  // namespace tavrik
