#include "ui/shell/commands/key_chord.h"

namespace tavrik::commands {

bool same_keys(const KeyChord& a, const KeyChord& b) {
    return a.key == b.key && a.alt == b.alt && a.shift == b.shift && a.mac_cmd == b.mac_cmd &&
           (a.ctrl || a.command) == (b.ctrl || b.command);
}

std::string chord_text(const KeyChord& chord) {
    std::string text;
    if (chord.command)
        text += "Cmd+";
    else if (chord.ctrl)
        text += "Ctrl+";
    if (chord.alt) text += "Alt+";
    if (chord.shift) text += "Shift+";
    text += key_name(chord.key);
    return text;
}

std::optional<KeyChord> parse_chord(std::string_view text) {
    KeyChord chord;
    for (;;) {
        std::size_t plus = text.find('+');
        if (plus == std::string_view::npos) break;
        std::string_view word = text.substr(0, plus);
        text.remove_prefix(plus + 1);
        if (word == "Cmd" || word == "Ctrl")
            chord.command = true;
        else if (word == "Alt")
            chord.alt = true;
        else if (word == "Shift")
            chord.shift = true;
        else
            return std::nullopt;
    }
    std::optional<Key> key = key_from_name(text);
    if (!key) return std::nullopt;
    chord.key = *key;
    return chord;
}

bool chord_types_text(const KeyChord& chord) {
    if (chord.alt || chord.ctrl || chord.mac_cmd || chord.command) return false;
    if (is_function_key(chord.key) || is_modifier_key(chord.key)) return false;
    switch (chord.key) {
        case Key::Escape:
        case Key::Insert:
        case Key::Delete:
        case Key::Copy:
        case Key::Cut:
        case Key::Paste:
        case Key::BrowserBack:
        case Key::Count:
            return false;
        default:
            return true;
    }
}

}  // namespace tavrik::commands
