#pragma once
// What a key press becomes in the event list: the clipboard chords become Copy, Cut and Paste
// (Ctrl+C, Ctrl+Insert; Ctrl+X, Shift+Delete; Ctrl+V, Shift+Insert), everything else a Key.

#include <functional>
#include <string>

#include "ui/gui/input_event.h"

namespace tavrik {

// `clipboard` is read only for a paste.
InputEvent translate_key(Key key, bool pressed, bool repeat, Modifiers mods,
                         const std::function<std::string()>& clipboard);

}  // namespace tavrik
