#include "ui/kit/window/key_translation.h"

namespace tavrik {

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

}  // namespace tavrik
