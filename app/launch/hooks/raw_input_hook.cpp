#include "app/launch/hooks/raw_input_hook.h"

#include <algorithm>

namespace tavrik {
namespace {

// ImGui takes a frame's pointer buttons where the pointer is at the frame's end: what follows a
// press, and the pointer's movement after a release, wait for the next frame, or a click moved
// off at once on a slow frame would land beside its button.
void hold_back_after_pointer_buttons(InputEvents& events, InputEvents& queued) {
    std::size_t cut = events.size();
    bool released = false;
    for (std::size_t i = 0; i < events.size() && cut == events.size(); ++i) {
        const InputEvent& e = events[i];
        if (e.kind == InputEvent::Kind::PointerButton && e.pressed) cut = i + 1;
        else if (e.kind == InputEvent::Kind::PointerButton) released = true;
        else if (released && (e.kind == InputEvent::Kind::PointerMoved || e.kind == InputEvent::Kind::PointerGone))
            cut = i;
    }
    const auto from = events.begin() + static_cast<std::ptrdiff_t>(cut);
    queued.insert(queued.end(), std::make_move_iterator(from), std::make_move_iterator(events.end()));
    events.erase(from, events.end());
}

void thin_input_method_events(InputEvents& events, bool& preedit_open) {
    InputEvents kept;
    kept.reserve(events.size());
    for (InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::Ime) {
            kept.push_back(std::move(e));
            continue;
        }
        if (e.ime == ImePhase::Preedit) {
            if (!e.text.empty()) {
                preedit_open = true;
                kept.push_back(std::move(e));
            } else if (preedit_open) {
                preedit_open = false;
                kept.push_back(std::move(e));
            }
            continue;
        }
        preedit_open = false;
        kept.push_back(std::move(e));
    }
    events = std::move(kept);
}

}  // namespace

void clipboard_events_to_keys(InputEvents& events, Modifiers held, const KeyBindings& bindings,
                              const std::vector<ExtraCommand>& commands) {
    for (InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::Key) {
            held = e.modifiers;
            continue;
        }
        if (e.kind != InputEvent::Kind::Copy && e.kind != InputEvent::Kind::Cut && e.kind != InputEvent::Kind::Paste)
            continue;
        if (!held.command) continue;
        const Key letter = e.kind == InputEvent::Kind::Copy ? Key::C : e.kind == InputEvent::Kind::Cut ? Key::X : Key::V;
        for (const ExtraCommand& command : commands) {
            std::optional<KeyChord> chord = extra_command_chord(bindings, commands, command.id);
            if (!chord || !(chord->mods.ctrl || chord->mods.command) || chord->key != letter) continue;
            if (chord->mods.alt != held.alt || chord->mods.shift != held.shift) continue;
            Modifiers mods = held;
            mods.command = true;
            e = InputEvent::key_event(letter, true, mods, false);
            break;
        }
    }
}

void raw_input_hook(RawInputState state, const KeyBindings& bindings, const std::vector<ExtraCommand>& commands,
                    const RawInputFacts& facts, RawInput& raw) {
    if (!state.queued_input.empty()) {
        InputEvents joined = std::move(state.queued_input);
        state.queued_input.clear();
        joined.insert(joined.end(), std::make_move_iterator(raw.events.begin()),
                      std::make_move_iterator(raw.events.end()));
        raw.events = std::move(joined);
    }
    hold_back_after_pointer_buttons(raw.events, state.queued_input);
    clipboard_events_to_keys(raw.events, facts.modifiers_now, bindings, commands);
    thin_input_method_events(raw.events, state.ime_preedit_open);
    // SDL 2 reports no pointer movement while files are dragged over the window, and no drag
    // either, so there is nothing to add here on this platform.
    raw.max_texture_side = std::min(raw.max_texture_side.value_or(kMaxTextureSide), kMaxTextureSide);
    if (facts.pointer_handed_off && facts.latest_pointer) {
        raw.events.push_back(
            InputEvent::pointer_button(*facts.latest_pointer, PointerButton::Primary, false, facts.modifiers_now));
    }
}

}  // namespace tavrik
