#include "ui/kit/gui/key.h"

#include <array>

namespace tavrik {

namespace {

constexpr std::array<std::string_view, key_count> key_names = {
    "Down", "Left", "Right", "Up", "Escape", "Tab", "Backspace", "Enter", "Space", "Insert",
    "Delete", "Home", "End", "PageUp", "PageDown", "Copy", "Cut", "Paste", "Colon", "Comma",
    "Backslash", "Slash", "Pipe", "Questionmark", "Exclamationmark", "OpenBracket",
    "CloseBracket", "OpenCurlyBracket", "CloseCurlyBracket", "Backtick", "Minus", "Period",
    "Plus", "Equals", "Semicolon", "Quote", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21",
    "F22", "F23", "F24", "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32", "F33", "F34",
    "F35", "BrowserBack", "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft",
    "AltRight", "SuperLeft", "SuperRight", "IntlBackslash",
};

}  // namespace

std::string_view key_name(Key key) {
    auto index = static_cast<std::size_t>(key);
    return index < key_names.size() ? key_names[index] : std::string_view{};
}

std::optional<Key> key_from_name(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (std::size_t i = 0; i < key_names.size(); ++i)
        if (key_names[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

bool is_function_key(Key key) { return key >= Key::F1 && key <= Key::F35; }

bool is_modifier_key(Key key) {
    switch (key) {
        case Key::ShiftLeft:
        case Key::ShiftRight:
        case Key::ControlLeft:
        case Key::ControlRight:
        case Key::AltLeft:
        case Key::AltRight:
        case Key::SuperLeft:
        case Key::SuperRight:
            return true;
        default:
            return false;
    }
}

}  // namespace tavrik
