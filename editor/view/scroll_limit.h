#pragma once
// Where scrolling stops at the bottom of a note.

#include "shared/units.h"

namespace tavrik {

// The line at which the last half view of the note begins, how far into that line's block the
// limit lies, and that block's height. (0, 0) when the note is shorter than half the view.
struct ScrollLimit {
    LineIdx line{0};
    float overshoot = 0.0f;
    float block_height = 0.0f;
    friend bool operator==(const ScrollLimit&, const ScrollLimit&) = default;
};

}  // namespace tavrik
