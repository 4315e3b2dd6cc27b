#pragma once
// Sending keys and events to a test editor.

#include "editor/input/editor_events.h"
#include "editor/tests/editor_fixture.h"

namespace tavrik::test {

inline Modifiers mods(bool ctrl, bool shift = false, bool alt = false) {
    Modifiers m;
    m.ctrl = ctrl;
    m.command = ctrl;
    m.shift = shift;
    m.alt = alt;
    return m;
}

inline void press(EditorFixture& f, Key key, Modifiers m = {}) {
    handle_editor_event(f.editor, *f.ctx, InputEvent::key_event(key, true, m));
    parse_note(f.editor, f.params);
}

inline void send(EditorFixture& f, const InputEvent& event) {
    handle_editor_event(f.editor, *f.ctx, event);
    parse_note(f.editor, f.params);
}

}  // namespace tavrik::test
