#pragma once
// The key combination that runs a command, its one-line text form ("Cmd+Shift+P") as the
// settings file stores it, and the test for chords that would type text instead.

#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/gui/key.h"

namespace tavrik::commands {

// `command` is the platform's primary modifier: Ctrl on this platform. `ctrl` is the Control
// key as such, used only by the tab-cycling defaults.
struct KeyChord {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool mac_cmd = false;
    bool command = false;
    Key key = Key::Count;

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// Whether two chords are pressed with the same keys here: ctrl and command are one key.
bool same_keys(const KeyChord& a, const KeyChord& b);

// "Cmd", "Alt", "Shift" for the set flags, then the key's name, joined by "+". A chord with
// ctrl but not command is written "Ctrl" (it reads back as Cmd: the same keys here).
std::string chord_text(const KeyChord& chord);

// Reads the text form: modifier words "Cmd", "Ctrl", "Alt", "Shift" (exact case, repeats
// allowed) before one key name. Cmd and Ctrl both give the command flag. None for anything else.
std::optional<KeyChord> parse_chord(std::string_view text);

// Whether the chord, pressed as it is, would type text or move the caret rather than act as
// a shortcut; callers refuse such chords for commands.
bool chord_types_text(const KeyChord& chord);

}  // namespace tavrik::commands
