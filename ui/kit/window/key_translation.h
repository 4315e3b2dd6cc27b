#pragma once
// What a key press becomes in the event list: the clipboard chords become Copy, Cut and Paste
// (Ctrl+C, Ctrl+Insert; Ctrl+X, Shift+Delete; Ctrl+V, Shift+Insert), everything else a Key.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/gui/input_event.h"

namespace tavrik {

// Our key for an SDL scancode (the key's place on the keyboard, named as on a US layout); none
// for keys we have no name for.
std::optional<Key> key_from_scancode(int scancode);

// `clipboard` is read only for a paste.
InputEvent translate_key(Key key, bool pressed, bool repeat, Modifiers mods,
                         const std::function<std::string()>& clipboard);

// The punctuation keys that only a shifted key types on common layouts (":", "|", "?", "!",
// "{", "}", "+") come from the typed character, since the key code names the unshifted key.
// None for any other character.
std::optional<Key> key_from_typed_char(char32_t c);
// The press and release of that key for a typed character; the shift that typed it is already
// in the character, so it is not among the modifiers.
std::vector<InputEvent> typed_key_events(char32_t c, Modifiers held);

}  // namespace tavrik
