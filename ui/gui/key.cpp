#include "ui/gui/key.h"

#include <array>

namespace tavrik {

std::string_view key_name(Key key) {
    static constexpr std::array<std::string_view, key_count> names = {
        "Down", "Left", "Right", "Up", "Escape", "Tab", "Backspace", "Enter", "Space",
        "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "Minus", "Plus", "Equals",
        "Comma", "Period", "Slash", "Backslash", "Semicolon", "OpenBracket", "CloseBracket",
        "Backtick", "Quote", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C",
        "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
        "U", "V", "W", "X", "Y", "Z", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
        "F10", "F11", "F12"};
    auto index = static_cast<std::size_t>(key);
    return index < names.size() ? names[index] : std::string_view{};
}

}  // namespace tavrik
