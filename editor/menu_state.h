#pragma once
// The open slash or link menu as the editor keeps it between frames.

#include <cstddef>
#include <cstdint>

#include "shared/units.h"

namespace tavrik {

// state: 0 open, 1 open with the selected row to scroll into view, 2 closed.
struct MenuState {
    CharIdx at;                // just after the trigger ("/" or "[[")
    std::size_t selected = 0;
    std::uint8_t state = 2;

    bool open() const { return state != 2; }
};

using SlashMenuState = MenuState;
using LinkMenuState = MenuState;

}  // namespace tavrik
