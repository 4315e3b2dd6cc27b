#pragma once
// Keys and modifiers as the input events carry them, independent of the window system.

#include <cstdint>
#include <string_view>

namespace tavrik {

// The first fifteen keep this order: key tables elsewhere index by it.
enum class Key : std::uint16_t {
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    Escape,
    Tab,
    Backspace,
    Enter,
    Space,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Minus,
    Plus,
    Equals,
    Comma,
    Period,
    Slash,
    Backslash,
    Semicolon,
    OpenBracket,
    CloseBracket,
    Backtick,
    Quote,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count,
};

inline constexpr int key_count = static_cast<int>(Key::Count);

struct Modifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool mac_cmd = false;
    // The platform's command key; Ctrl on this platform.
    bool command = false;

    bool none() const { return !alt && !ctrl && !shift && !mac_cmd && !command; }
    friend bool operator==(const Modifiers&, const Modifiers&) = default;

    static Modifiers ctrl_only() {
        Modifiers m;
        m.ctrl = m.command = true;
        return m;
    }
    static Modifiers shift_only() {
        Modifiers m;
        m.shift = true;
        return m;
    }
};

// Display name such as "Enter", "PageUp", "A", "F5"; "" for Count.
std::string_view key_name(Key key);

}  // namespace tavrik
