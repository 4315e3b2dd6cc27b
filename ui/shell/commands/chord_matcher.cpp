#include "ui/shell/commands/chord_matcher.h"

namespace tavrik::commands {

bool chord_matches(const KeyChord& chord, Key key, const Modifiers& mods) {
    KeyChord pressed{.alt = mods.alt, .ctrl = mods.ctrl, .shift = mods.shift, .mac_cmd = mods.mac_cmd,
                     .command = mods.command, .key = key};
    return same_keys(chord, pressed);
}

std::optional<KeyChord> pressed_chord(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::Key: {
            if (!event.pressed || event.key == Key::Count) return std::nullopt;
            const Modifiers& m = event.modifiers;
            return KeyChord{.alt = m.alt, .ctrl = m.ctrl, .shift = m.shift, .mac_cmd = m.mac_cmd,
                            .command = m.command, .key = event.key};
        }
        case InputEvent::Kind::Copy: return KeyChord{.key = Key::Copy};
        case InputEvent::Kind::Cut: return KeyChord{.key = Key::Cut};
        case InputEvent::Kind::Paste: return KeyChord{.key = Key::Paste};
        default: return std::nullopt;
    }
}

std::optional<std::size_t> match_chords(std::span<const InputEvent> events, std::span<const ChordInForce> chords) {
    for (const InputEvent& event : events) {
        std::optional<KeyChord> pressed = pressed_chord(event);
        if (!pressed) continue;
        for (std::size_t i = 0; i < chords.size(); ++i)
            if (same_keys(chords[i].chord, *pressed)) return i;
    }
    return std::nullopt;
}

}  // namespace tavrik::commands
