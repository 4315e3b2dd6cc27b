#include "editor/events/menu_keys.h"

#include <algorithm>

namespace tavrik {

bool is_menu_key(Key key, const Modifiers& modifiers) {
    return modifiers.none() && (key == Key::ArrowDown || key == Key::ArrowUp || key == Key::Escape ||
                                key == Key::Tab || key == Key::Enter);
}

MenuKeyResult menu_key(MenuState& menu, Key key, std::size_t rows) {
    if (!menu.open() || rows == 0) {
        menu.state = 2;
        return {key == Key::Escape, std::nullopt};
    }
    switch (key) {
    case Key::ArrowDown:
        menu.selected = std::min(menu.selected + 1, rows - 1);
        menu.state = 1;
        return {true, std::nullopt};
    case Key::ArrowUp:
        menu.selected = menu.selected > 0 ? std::min(menu.selected, rows) - 1 : 0;
        menu.state = 1;
        return {true, std::nullopt};
    case Key::Escape:
        menu.state = 2;
        return {true, std::nullopt};
    case Key::Tab:
    case Key::Enter:
        return {true, std::min(menu.selected, rows - 1)};
    default:
        return {false, std::nullopt};
    }
}

}  // namespace tavrik
