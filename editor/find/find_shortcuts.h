#pragma once
// The find bar's keyboard shortcuts, taken out of a frame's input before any field sees them:
// Alt+C and Alt+R flip the toggles, Ctrl+H opens the replace row (writable notes only) and
// Ctrl+F moves the focus back to the find field.

#include <cstdint>

#include "editor/find/find_state.h"

namespace tavrik {

class GuiContext;

// Presses taken this frame, per shortcut.
struct FindShortcuts {
    std::uint32_t match_case = 0;  // Alt+C
    std::uint32_t regex = 0;       // Alt+R
    std::uint32_t replace = 0;     // Ctrl+H
    std::uint32_t find = 0;        // Ctrl+F
};

// When Alt+C, Alt+R or Ctrl+H was taken, the frame's typed text goes too, so the letter does
// not reach a field.
FindShortcuts find_bar_shortcuts(GuiContext& gui, bool writable);

void apply_find_shortcuts(FindState& state, const FindShortcuts& taken);

}  // namespace tavrik
