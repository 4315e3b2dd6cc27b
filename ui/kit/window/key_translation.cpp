#include "ui/kit/window/key_translation.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

namespace tavrik {

std::optional<Key> key_from_scancode(int code) {
    const auto from = [](Key first, int offset) { return static_cast<Key>(static_cast<int>(first) + offset); };
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return from(Key::A, code - SDL_SCANCODE_A);
    // The digit row runs 1..9 then 0, as the keypad does.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return from(Key::Num1, code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return from(Key::Num1, code - SDL_SCANCODE_KP_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return from(Key::F1, code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) return from(Key::F13, code - SDL_SCANCODE_F13);
    switch (code) {
    case SDL_SCANCODE_0:
    case SDL_SCANCODE_KP_0: return Key::Num0;
    case SDL_SCANCODE_DOWN: return Key::ArrowDown;
    case SDL_SCANCODE_LEFT: return Key::ArrowLeft;
    case SDL_SCANCODE_RIGHT: return Key::ArrowRight;
    case SDL_SCANCODE_UP: return Key::ArrowUp;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS: return Key::Minus;
    case SDL_SCANCODE_KP_PLUS: return Key::Plus;
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_EQUALS: return Key::Equals;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD:
    case SDL_SCANCODE_KP_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH:
    case SDL_SCANCODE_KP_DIVIDE: return Key::Slash;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_LEFTBRACKET: return Key::OpenBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::CloseBracket;
    case SDL_SCANCODE_GRAVE: return Key::Backtick;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_NONUSBACKSLASH: return Key::IntlBackslash;
    case SDL_SCANCODE_LSHIFT: return Key::ShiftLeft;
    case SDL_SCANCODE_RSHIFT: return Key::ShiftRight;
    case SDL_SCANCODE_LCTRL: return Key::ControlLeft;
    case SDL_SCANCODE_RCTRL: return Key::ControlRight;
    case SDL_SCANCODE_LALT: return Key::AltLeft;
    case SDL_SCANCODE_RALT: return Key::AltRight;
    case SDL_SCANCODE_LGUI: return Key::SuperLeft;
    case SDL_SCANCODE_RGUI: return Key::SuperRight;
    default: return std::nullopt;
    }
}

InputEvent translate_key(Key key, bool pressed, bool repeat, Modifiers m,
                         const std::function<std::string()>& clipboard) {
    if (pressed) {
        bool plain_command = m.command && !m.shift && !m.alt;
        bool copy = (plain_command && key == Key::C) || (m.ctrl && !m.shift && key == Key::Insert);
        bool cut = (plain_command && key == Key::X) || (m.shift && !m.ctrl && key == Key::Delete);
        bool paste = (plain_command && key == Key::V) || (m.shift && !m.ctrl && key == Key::Insert);
        // A clipboard event keeps the key and modifiers that made it, for chords bound to them.
        const auto made_by = [&](InputEvent e) {
            e.key = key;
            e.modifiers = m;
            return e;
        };
        if (copy) return made_by(InputEvent::copy());
        if (cut) return made_by(InputEvent::cut());
        if (paste) return made_by(InputEvent::paste(clipboard ? clipboard() : std::string()));
    }
    return InputEvent::key_event(key, pressed, m, repeat);
}

std::optional<Key> key_from_typed_char(char32_t c) {
    switch (c) {
        case U':':
            return Key::Colon;
        case U'|':
            return Key::Pipe;
        case U'?':
            return Key::Questionmark;
        case U'!':
            return Key::Exclamationmark;
        case U'{':
            return Key::OpenCurlyBracket;
        case U'}':
            return Key::CloseCurlyBracket;
        case U'+':
            return Key::Plus;
        default:
            return std::nullopt;
    }
}

std::vector<InputEvent> typed_key_events(char32_t c, Modifiers held) {
    const std::optional<Key> key = key_from_typed_char(c);
    if (!key) return {};
    held.shift = false;
    return {InputEvent::key_event(*key, true, held), InputEvent::key_event(*key, false, held)};
}

namespace {

struct ModifierSide {
    std::uint16_t bit;
    Key key;
};

constexpr ModifierSide kModifierSides[] = {
    {KMOD_LCTRL, Key::ControlLeft}, {KMOD_RCTRL, Key::ControlRight}, {KMOD_LSHIFT, Key::ShiftLeft},
    {KMOD_RSHIFT, Key::ShiftRight}, {KMOD_LALT, Key::AltLeft},       {KMOD_RALT, Key::AltRight},
    {KMOD_LGUI, Key::SuperLeft},    {KMOD_RGUI, Key::SuperRight},
};

}  // namespace

std::uint16_t settled_modifiers(std::uint16_t sdl, std::uint16_t down) {
    std::uint16_t out = sdl;
    for (const ModifierSide& side : kModifierSides)
        if (!(down & side.bit)) out = static_cast<std::uint16_t>(out & ~side.bit);
    return out;
}

std::uint16_t modifier_bit(Key key) {
    for (const ModifierSide& side : kModifierSides)
        if (side.key == key) return side.bit;
    return 0;
}

std::vector<Key> released_modifier_keys(std::uint16_t before, std::uint16_t after) {
    std::vector<Key> keys;
    for (const ModifierSide& side : kModifierSides)
        if ((before & side.bit) && !(after & side.bit)) keys.push_back(side.key);
    return keys;
}

}  // namespace tavrik
