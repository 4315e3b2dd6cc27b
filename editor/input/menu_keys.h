#pragma once
// Up, Down, Tab, Enter and Escape while the slash or link menu is open.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/kit/gui/key.h"

namespace tavrik {

struct MenuKeyResult {
    bool consumed = false;
    std::optional<std::size_t> chosen;  // Tab or Enter: the row to apply
};

// Whether the key goes to an open menu: one of the five keys with no modifier.
bool is_menu_key(Key key, const Modifiers& modifiers);

// The menu's answer to a key over `rows` rows; `phase` is 0 open, 1 open scrolling to the
// selected row, 2 closed. With no row the menu closes and only Escape is consumed.
MenuKeyResult menu_key(std::size_t& selected, std::uint8_t& phase, Key key, std::size_t rows);

// The same on a menu state record with a `selected` index and a `phase` enumeration.
template <typename State>
MenuKeyResult menu_key(State& menu, Key key, std::size_t rows) {
    auto phase = static_cast<std::uint8_t>(menu.phase);
    MenuKeyResult r = menu_key(menu.selected, phase, key, rows);
    menu.phase = static_cast<decltype(menu.phase)>(phase);
    return r;
}

}  // namespace tavrik
