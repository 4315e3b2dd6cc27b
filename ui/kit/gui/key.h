#pragma once
// Keys and modifiers as the input events carry them, independent of the window system.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrik {

// The first fifteen keep this order: key tables elsewhere index by it. Digits, letters and
// function keys each stay contiguous. F26-F35 and BrowserBack have names (chords may name
// them) but no key of this platform's keyboards produces them.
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
    Copy,
    Cut,
    Paste,
    Colon,
    Comma,
    Backslash,
    Slash,
    Pipe,
    Questionmark,
    Exclamationmark,
    OpenBracket,
    CloseBracket,
    OpenCurlyBracket,
    CloseCurlyBracket,
    Backtick,
    Minus,
    Period,
    Plus,
    Equals,
    Semicolon,
    Quote,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
    F21, F22, F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35,
    BrowserBack,
    ShiftLeft,
    ShiftRight,
    ControlLeft,
    ControlRight,
    AltLeft,
    AltRight,
    SuperLeft,
    SuperRight,
    IntlBackslash,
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
};

// Display name such as "Enter", "PageUp", "A", "F5"; "" for Count.
std::string_view key_name(Key key);
// The key with exactly this name (case-sensitive); none for any other text.
std::optional<Key> key_from_name(std::string_view name);
// F1 to F35.
bool is_function_key(Key key);
// Shift, Control, Alt or Super, left or right.
bool is_modifier_key(Key key);

}  // namespace tavrik
