#include "editor/input/menu_keys.h"

#include <algorithm>

namespace tavrik {

bool is_menu_key(Key key, const Modifiers& modifiers) {
    return modifiers.none() && (key == Key::ArrowDown || key == Key::ArrowUp || key == Key::Escape ||
                                key == Key::Tab || key == Key::Enter);
}

MenuKeyResult menu_key(std::size_t& selected, std::uint8_t& phase, Key key, std::size_t rows) {
    if (phase == 2 || rows == 0) {
        phase = 2;
        return {key == Key::Escape, std::nullopt};
    }
    switch (key) {
    case Key::ArrowDown:
        selected = std::min(selected + 1, rows - 1);
        phase = 1;
        return {true, std::nullopt};
    case Key::ArrowUp:
        selected = selected > 0 ? std::min(selected, rows) - 1 : 0;
        phase = 1;
        return {true, std::nullopt};
    case Key::Escape:
        phase = 2;
        return {true, std::nullopt};
    case Key::Tab:
    case Key::Enter:
        return {true, std::min(selected, rows - 1)};
    default:
        return {false, std::nullopt};
    }
}

}  // namespace tavrik
