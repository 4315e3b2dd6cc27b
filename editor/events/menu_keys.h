#pragma once
// Up, Down, Tab, Enter and Escape while the slash or link menu is open.

#include <cstddef>
#include <optional>

#include "editor/menu_state.h"
#include "ui/gui/key.h"

namespace tavrik {

struct MenuKeyResult {
    bool consumed = false;
    std::optional<std::size_t> chosen;  // Tab or Enter: the row to apply
};

// Whether the key goes to an open menu: one of the five keys, no modifier, no composition.
bool is_menu_key(Key key, const Modifiers& modifiers);

// The menu's answer to a key over `rows` rows (with no row the menu closes and only Escape is
// consumed).
MenuKeyResult menu_key(MenuState& menu, Key key, std::size_t rows);

}  // namespace tavrik
