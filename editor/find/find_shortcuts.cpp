#include "editor/find/find_shortcuts.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {

namespace {

bool is_press(const InputEvent& e, Key key, bool alt, bool ctrl) {
    if (e.kind != InputEvent::Kind::Key || !e.pressed || e.key != key) return false;
    const Modifiers& m = e.modifiers;
    return m.alt == alt && (m.ctrl || m.command) == ctrl && !m.shift;
}

}  // namespace

FindShortcuts find_bar_shortcuts(GuiContext& gui, bool writable) {
    FindShortcuts taken;
    gui.remove_events_if([&](const InputEvent& e) {
        if (is_press(e, Key::C, true, false)) return ++taken.match_case, true;
        if (is_press(e, Key::R, true, false)) return ++taken.regex, true;
        if (is_press(e, Key::F, false, true)) return ++taken.find, true;
        if (writable && is_press(e, Key::H, false, true)) return ++taken.replace, true;
        return false;
    });
    if (taken.match_case > 0 || taken.regex > 0 || taken.replace > 0)
        gui.remove_events_if([](const InputEvent& e) { return e.kind == InputEvent::Kind::Text; });
    return taken;
}

void apply_find_shortcuts(FindState& state, const FindShortcuts& taken) {
    if (taken.replace > 0) {
        state.replacing = true;
        state.focus_request = FindFocus::ReplaceField;
    } else if (taken.find > 0) {
        state.focus_request = FindFocus::FindField;
    }
    if (taken.match_case % 2 == 1) state.match_case = !state.match_case;
    if (taken.regex % 2 == 1) state.regex = !state.regex;
    if (taken.match_case > 0 || taken.regex > 0) {
        state.replaced.reset();
        state.reveal = true;
    }
}

}  // namespace tavrik
