#include "ui/window/key_translation.h"

namespace tavrik {

InputEvent translate_key(Key key, bool pressed, bool repeat, Modifiers m,
                         const std::function<std::string()>& clipboard) {
    if (pressed) {
        bool plain_command = m.command && !m.shift && !m.alt;
        bool copy = (plain_command && key == Key::C) || (m.ctrl && !m.shift && key == Key::Insert);
        bool cut = (plain_command && key == Key::X) || (m.shift && !m.ctrl && key == Key::Delete);
        bool paste = (plain_command && key == Key::V) || (m.shift && !m.ctrl && key == Key::Insert);
        if (copy) return InputEvent::copy();
        if (cut) return InputEvent::cut();
        if (paste) return InputEvent::paste(clipboard ? clipboard() : std::string());
    }
    return InputEvent::key_event(key, pressed, m, repeat);
}

}  // namespace tavrik
