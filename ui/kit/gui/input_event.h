#pragma once
// One frame's input as an ordered list of events; the window layer and the test harness
// produce it, widgets and the editor consume it in arrival order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/units.h"
#include "ui/kit/gui/key.h"

namespace tavrik {

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };

enum class ImePhase : std::uint8_t { Enabled, Preedit, Commit, Disabled };

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

struct InputEvent {
    enum class Kind : std::uint8_t {
        Copy,
        Cut,
        Paste,         // text
        Text,          // text
        Key,           // key, pressed, repeat, modifiers
        Ime,           // ime phase, text, ime_cursor
        PointerMoved,  // pos
        PointerButton, // pos, button, pressed, modifiers, clicks
        PointerGone,
        Scroll,        // delta (points)
        WindowFocus,   // pressed = gained
        FilesDropped,  // paths, pos
    };

    Kind kind = Kind::Text;
    std::string text;
    Key key = Key::Count;
    bool pressed = false;
    bool repeat = false;
    Modifiers modifiers;
    ImePhase ime = ImePhase::Preedit;
    // Where the input method's cursor stands in a preedit's text, in characters; none: at its end.
    std::optional<CharIdx> ime_cursor;
    Point pos;
    Point delta;
    PointerButton button = PointerButton::Primary;
    // A press's place in a run of quick presses at one spot as the window system counts them
    // (1 a single click, 2 the second of a double click); 0 when it doesn't say.
    std::uint8_t clicks = 0;
    std::vector<std::string> paths;

    static InputEvent of(Kind kind) {
        InputEvent e;
        e.kind = kind;
        return e;
    }
    static InputEvent copy() { return of(Kind::Copy); }
    static InputEvent cut() { return of(Kind::Cut); }
    static InputEvent paste(std::string text) {
        InputEvent e = of(Kind::Paste);
        e.text = std::move(text);
        return e;
    }
    static InputEvent typed(std::string text) {
        InputEvent e = of(Kind::Text);
        e.text = std::move(text);
        return e;
    }
    static InputEvent key_event(Key key, bool pressed, Modifiers mods = {}, bool repeat = false) {
        InputEvent e = of(Kind::Key);
        e.key = key;
        e.pressed = pressed;
        e.repeat = repeat;
        e.modifiers = mods;
        return e;
    }
    static InputEvent preedit(std::string text, std::optional<CharIdx> cursor = std::nullopt) {
        InputEvent e = of(Kind::Ime);
        e.ime = ImePhase::Preedit;
        e.text = std::move(text);
        e.ime_cursor = cursor;
        return e;
    }
    static InputEvent commit(std::string text) {
        InputEvent e = of(Kind::Ime);
        e.ime = ImePhase::Commit;
        e.text = std::move(text);
        return e;
    }
    static InputEvent pointer_moved(Point pos) {
        InputEvent e = of(Kind::PointerMoved);
        e.pos = pos;
        return e;
    }
    static InputEvent pointer_button(Point pos, PointerButton button, bool pressed, Modifiers mods = {},
                                     std::uint8_t clicks = 0) {
        InputEvent e = of(Kind::PointerButton);
        e.pos = pos;
        e.button = button;
        e.pressed = pressed;
        e.modifiers = mods;
        e.clicks = clicks;
        return e;
    }
    static InputEvent pointer_gone() { return of(Kind::PointerGone); }
    static InputEvent files_dropped(std::vector<std::string> paths, Point pos) {
        InputEvent e = of(Kind::FilesDropped);
        e.paths = std::move(paths);
        e.pos = pos;
        return e;
    }
    static InputEvent scroll(Point delta) {
        InputEvent e = of(Kind::Scroll);
        e.delta = delta;
        return e;
    }

    bool is_key_press(Key k) const { return kind == Kind::Key && pressed && key == k; }
    // A key, typed text or a clipboard key (not a composition's step).
    bool is_typing() const {
        return kind == Kind::Copy || kind == Kind::Cut || kind == Kind::Paste || kind == Kind::Text ||
               kind == Kind::Key;
    }
};

using InputEvents = std::vector<InputEvent>;

}  // namespace tavrik
