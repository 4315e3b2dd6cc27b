#pragma once
// What a key press becomes in the event list: the clipboard chords become Copy, Cut and Paste
// (Ctrl+C, Ctrl+Insert; Ctrl+X, Shift+Delete; Ctrl+V, Shift+Insert), everything else a Key.

#include <cstdint>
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

// SDL's modifier bits (KMOD_*) without the Ctrl, Shift, Alt and Super sides whose keys the
// window system says are up (`down`: the same bits for the modifier keys it holds down). An
// input method may keep a key's release to itself, and SDL would then hold that modifier until
// the key is pressed again. Lock states stay; a key SDL never saw go down is not made up.
std::uint16_t settled_modifiers(std::uint16_t sdl, std::uint16_t down);
// The KMOD_* side bit of a Ctrl, Shift, Alt or Super key; 0 for any other key.
std::uint16_t modifier_bit(Key key);
// The modifier keys held in `before` and let go of in `after` (KMOD_* bits), left side first.
std::vector<Key> released_modifier_keys(std::uint16_t before, std::uint16_t after);

}  // namespace tavrik
