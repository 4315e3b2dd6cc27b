#pragma once
// Matching the chords in force against a frame's key presses. The command flag means Ctrl on
// this platform, so ctrl and command count as one modifier on both sides.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "ui/shell/commands/key_chord.h"
#include "ui/kit/gui/input_event.h"

namespace tavrik::commands {

struct ChordInForce {
    std::string id;
    KeyChord chord;
};

// Whether pressing the key with exactly these modifiers presses the chord.
bool chord_matches(const KeyChord& chord, Key key, const Modifiers& mods);

// The key an event presses: key presses (repeats included), and the window layer's clipboard
// events as Copy, Cut and Paste with no modifiers. None for every other event.
std::optional<KeyChord> pressed_chord(const InputEvent& event);

// The entry to run for this frame: the first press in event order that some chord matches,
// and among the chords it matches the first in list order. None when nothing matches.
std::optional<std::size_t> match_chords(std::span<const InputEvent> events, std::span<const ChordInForce> chords);

}  // namespace tavrik::commands
