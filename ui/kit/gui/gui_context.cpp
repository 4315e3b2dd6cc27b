#include "ui/kit/gui/gui_context.h"

#include <algorithm>
#include <cassert>

namespace tavrik {

void GuiContext::attach_to_current_imgui() { ImGui::GetIO().UserData = this; }

GuiContext* gui_if_any() {
    if (ImGui::GetCurrentContext() == nullptr) return nullptr;
    return static_cast<GuiContext*>(ImGui::GetIO().UserData);
}

GuiContext& gui() {
    GuiContext* g = gui_if_any();
    assert(g && "no GuiContext attached to the current ImGui context");
    return *g;
}

void GuiContext::begin_pass(FrameInput input) {
    ++pass_;
    delta_time_ = pass_ == 1 ? 0.0f : static_cast<float>(std::max(0.0, input.time - time_));
    {
        // Other threads read the clock when they ask for a repaint.
        std::lock_guard lock(repaint_mutex_);
        time_ = input.time;
        in_pass_ = true;
    }
    pixels_per_point_ = input.pixels_per_point;
    screen_size_ = input.screen_size;
    window_focused_ = input.window_focused;
    keyboard_held_.clear();
    if (held_events_.empty()) {
        events_ = std::move(input.events);
    } else {
        events_ = std::move(held_events_);
        held_events_.clear();
        events_.insert(events_.end(), std::make_move_iterator(input.events.begin()),
                       std::make_move_iterator(input.events.end()));
    }
    const bool wait = one_press_per_pass_ && editor_starting_ && !waited_last_pass_ &&
                      std::any_of(events_.begin(), events_.end(), [](const InputEvent& e) {
                          return e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::Text;
                      });
    editor_starting_ = false;
    waited_last_pass_ = wait;
    if (wait) {
        held_events_ = std::move(events_);
        events_.clear();
        tapped_.clear();
        tapped_buttons_.clear();
    } else if (one_press_per_pass_) {
        const std::size_t cut = pass_cut(events_, tapped_, tapped_buttons_);
        if (cut < events_.size()) {
            held_events_.assign(std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(cut)),
                                std::make_move_iterator(events_.end()));
            events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(cut), events_.end());
        }
        tapped_ = tapped_keys(events_);
        tapped_buttons_ = tapped_buttons(events_);
    }
    for (const InputEvent& e : events_) {
        if (e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::PointerButton) {
            modifiers_ = e.modifiers;
        }
        if (e.kind == InputEvent::Kind::Ime) {
            if (e.ime == ImePhase::Preedit && !e.text.empty()) composition_ = Composition{e.text, e.ime_cursor};
            else composition_.reset();
        }
    }
    output_ = PlatformOutput{};
    painted_text_.clear();

    focused_last_pass_ = focused_;
    focusables_last_pass_ = std::move(focusables_);
    focusables_.clear();
    focus_seen_ = false;
    apply_focus_keys();
    focus_lock_ = FocusLock{};
    focus_lock_id_.reset();

    access_tree_.begin_frame(accessibility_on_);
    if (has_held_events()) request_repaint();
}

namespace {

// What was both pressed and let go in these events: of events of one kind, their `what`.
template <class T>
std::vector<T> tapped_of(const InputEvents& events, InputEvent::Kind kind, T InputEvent::*what) {
    std::vector<T> pressed;
    std::vector<T> tapped;
    for (const InputEvent& e : events) {
        if (e.kind != kind) continue;
        if (e.pressed) pressed.push_back(e.*what);
        else if (std::find(pressed.begin(), pressed.end(), e.*what) != pressed.end()) tapped.push_back(e.*what);
    }
    return tapped;
}

// Letters, digits, punctuation and the space: keys that type, so ImGui's text editor leaves
// their presses to the text that comes with them.
bool typing_key(Key key) {
    return key == Key::Space || key == Key::IntlBackslash || (key >= Key::Colon && key <= Key::Z);
}

bool is_chord(const Modifiers& m) { return m.ctrl || m.alt || m.command || m.mac_cmd; }

bool is_modifier_press(const InputEvent& e) {
    return e.kind == InputEvent::Kind::Key && e.pressed && is_modifier_key(e.key);
}

// A cut before the modifier keys pressed just ahead of the key at `at`, so they reach ImGui with
// that key and not with the keys before it (Ctrl held over typed text drops the text, Shift held
// over an arrow selects). Never a cut that would leave only those modifiers waiting.
std::size_t before_its_modifiers(const InputEvents& events, std::size_t at) {
    std::size_t cut = at;
    while (cut > 0 && is_modifier_press(events[cut - 1])) --cut;
    return cut > 0 ? cut : at;
}

// The end of a command key's run: its own release and, for a chord, the text it made stay with
// it; a modifier let go of waits, or the key would reach ImGui without it (Ctrl+A without Ctrl).
std::size_t command_end(const InputEvents& events, std::size_t at, bool chord) {
    std::size_t end = at + 1;
    const auto stays = [&](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::Text) return chord;
        return e.kind == InputEvent::Kind::Key && !e.pressed && !is_modifier_key(e.key);
    };
    while (end < events.size() && stays(events[end])) ++end;
    return end;
}

}  // namespace

std::vector<Key> tapped_keys(const InputEvents& events) {
    return tapped_of(events, InputEvent::Kind::Key, &InputEvent::key);
}

std::vector<PointerButton> tapped_buttons(const InputEvents& events) {
    return tapped_of(events, InputEvent::Kind::PointerButton, &InputEvent::button);
}

std::size_t pass_cut(const InputEvents& events, const std::vector<Key>& tapped,
                     const std::vector<PointerButton>& tapped_buttons) {
    std::vector<Key> pressed = tapped;
    std::vector<PointerButton> buttons = tapped_buttons;
    bool typed = false;
    // A pointer button pressed or let go of: it moves the caret, and readers take the pointer
    // before the keys, so text and keys after it wait for the next pass.
    bool clicked = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        switch (e.kind) {
        case InputEvent::Kind::Text:
            if (clicked) return before_its_modifiers(events, i);
            typed = true;
            break;
        case InputEvent::Kind::Ime:
            if (e.ime != ImePhase::Commit) break;
            if (clicked) return before_its_modifiers(events, i);
            typed = true;
            break;
        case InputEvent::Kind::PointerButton:
            // A double click's second press, or a press after the button's release here: ImGui
            // takes one state of a button a pass, and a release and a press in one are no press.
            if (e.pressed && std::find(buttons.begin(), buttons.end(), e.button) != buttons.end()) return i;
            // The text typed before it goes where the caret was.
            if (typed) return before_its_modifiers(events, i);
            buttons.push_back(e.button);
            clicked = true;
            break;
        case InputEvent::Kind::Copy:
        case InputEvent::Kind::Cut:
        case InputEvent::Kind::Paste:
            if (typed || clicked) return before_its_modifiers(events, i);
            return command_end(events, i, true);
        case InputEvent::Kind::Key: {
            if (!e.pressed) {
                // The same for a key: its next press waits for a pass of its own.
                pressed.push_back(e.key);
                break;
            }
            if (std::find(pressed.begin(), pressed.end(), e.key) != pressed.end())
                return before_its_modifiers(events, i);
            pressed.push_back(e.key);
            if (is_modifier_key(e.key)) break;
            const bool chord = is_chord(e.modifiers);
            if (!chord && typing_key(e.key)) {
                if (clicked) return before_its_modifiers(events, i);
                typed = true;
                break;
            }
            // Any other key acts on the text. A pass's readers take text before keys (ImGui's
            // text editor) or chords before both (the chord stage runs ahead of the editor), so
            // the key waits for the text typed before it, and what follows waits for the key.
            if (typed || clicked) return before_its_modifiers(events, i);
            return command_end(events, i, chord);
        }
        default:
            break;
        }
    }
    return events.size();
}

void GuiContext::apply_focus_keys() {
    bool locked_here = focused_ && focus_lock_id_ == focused_;
    for (const InputEvent& e : events_) {
        if (e.kind != InputEvent::Kind::Key || !e.pressed) continue;
        if (e.key == Key::Tab && !(locked_here && focus_lock_.tab) && !e.modifiers.ctrl &&
            !e.modifiers.alt && !focusables_last_pass_.empty()) {
            const auto& list = focusables_last_pass_;
            auto n = static_cast<std::ptrdiff_t>(list.size());
            auto at = focused_ ? std::find(list.begin(), list.end(), *focused_) : list.end();
            std::ptrdiff_t next;
            if (at == list.end()) {
                next = e.modifiers.shift ? n - 1 : 0;
            } else {
                std::ptrdiff_t i = at - list.begin();
                next = e.modifiers.shift ? (i + n - 1) % n : (i + 1) % n;
            }
            focused_ = list[static_cast<std::size_t>(next)];
            locked_here = false;
        } else if (e.key == Key::Escape && focused_ && !(locked_here && focus_lock_.escape)) {
            focused_.reset();
        }
    }
}

void GuiContext::register_focusable(Id id) {
    focusables_.push_back(id);
    if (has_focus(id)) focus_seen_ = true;
}

void GuiContext::request_focus(Id id) {
    focused_ = id;
    focus_seen_ = true;
}

bool GuiContext::consume_key(Key key, Modifiers mods) {
    auto it = std::find_if(events_.begin(), events_.end(), [&](const InputEvent& e) {
        return e.is_key_press(key) && e.modifiers == mods;
    });
    if (it == events_.end()) return false;
    events_.erase(it);
    return true;
}

void GuiContext::remove_events_if(const std::function<bool(const InputEvent&)>& pick) {
    std::erase_if(events_, pick);
}

void GuiContext::hold_keyboard() {
    InputEvents left;
    for (InputEvent& e : events_) {
        if (e.is_typing() || e.kind == InputEvent::Kind::Ime)
            keyboard_held_.emplace_back(left.size(), std::move(e));
        else
            left.push_back(std::move(e));
    }
    events_ = std::move(left);
}

void GuiContext::release_keyboard() {
    // From the last, so each goes in before the events that followed it.
    for (auto it = keyboard_held_.rbegin(); it != keyboard_held_.rend(); ++it)
        events_.insert(events_.begin() + static_cast<std::ptrdiff_t>(std::min(it->first, events_.size())),
                       std::move(it->second));
    keyboard_held_.clear();
}

void GuiContext::surrender_focus(Id id) {
    if (has_focus(id)) focused_.reset();
}

void GuiContext::lock_focus(Id id, FocusLock lock) {
    if (!has_focus(id)) return;
    focus_lock_id_ = id;
    focus_lock_ = lock;
}

PlatformOutput GuiContext::end_pass() {
    if (focused_ && !focus_seen_) focused_.reset();
    {
        std::lock_guard lock(repaint_mutex_);
        if (repaint_at_) {
            output_.repaint_after = std::max(0.0, *repaint_at_ - time_);
            repaint_at_.reset();
        }
        in_pass_ = false;
    }
    return std::move(output_);
}

void GuiContext::request_repaint_after(double seconds) {
    std::function<void()> wake;
    {
        std::lock_guard lock(repaint_mutex_);
        double at = time_ + std::max(0.0, seconds);
        repaint_at_ = repaint_at_ ? std::min(*repaint_at_, at) : at;
        // Asked during a pass, the repaint goes out with the pass's output: waking the loop as
        // well would draw the next frame at once, whatever its delay (a caret's blink then drew
        // frames without pause).
        if (!in_pass_) wake = wake_;
    }
    if (wake) wake();
}

void GuiContext::set_wake_callback(std::function<void()> wake) {
    std::lock_guard lock(repaint_mutex_);
    wake_ = std::move(wake);
}

float GuiContext::animate_bool(Id id, bool value, float duration, Easing easing) {
    BoolAnimation* state = memory_.get<BoolAnimation>(id);
    if (!state) {
        memory_.insert(id, BoolAnimation{value, value ? 1.0f : 0.0f, time_});
        return value ? 1.0f : 0.0f;
    }
    if (state->target != value) {
        float current = state->progress(time_, duration);
        *state = BoolAnimation{value, current, time_};
    }
    float p = state->progress(time_, duration);
    if (p != (value ? 1.0f : 0.0f)) request_repaint();
    return ease(easing, p);
}

float GuiContext::animate_value(Id id, float target, float duration, Easing easing) {
    ValueAnimation* state = memory_.get<ValueAnimation>(id);
    if (!state) {
        memory_.insert(id, ValueAnimation{target, target, time_, duration});
        return target;
    }
    auto value_now = [&] { return state->from + (state->to - state->from) * ease(easing, state->fraction(time_)); };
    if (state->to != target) {
        float current = value_now();
        *state = ValueAnimation{current, target, time_, duration};
    }
    float f = state->fraction(time_);
    if (f < 1.0f) request_repaint();
    return value_now();
}

}  // namespace tavrik
