#pragma once
// What the application does to a frame's raw input before the GUI context sees it: events held
// back after a pointer press or before the pointer's movement after a release come first, one
// press per frame and a release judged where it happened, copy/cut/paste events turned back
// into key presses when an extra command has their chord, empty input-method compositions
// thinned out, the texture side capped, and a pointer press handed to the system ended.

#include <optional>
#include <vector>

#include "app/process/ui_registry.h"
#include "ui/kit/gui/input_event.h"
#include "ui/kit/window/window_app.h"

namespace tavrik {

inline constexpr int kMaxTextureSide = 2048;
// The GUI memory flag set when a pointer press was handed to the system.
inline constexpr const char* kPointerHandedOff = "pointer-handed-off";

// Read from the GUI context, each on its own.
struct RawInputFacts {
    Modifiers modifiers_now;
    std::optional<Point> latest_pointer;
    bool pointer_handed_off = false;
};

struct RawInputState {
    InputEvents& queued_input;
    bool& ime_preedit_open;
};

void raw_input_hook(RawInputState state, const KeyBindings& bindings, const std::vector<ExtraCommand>& commands,
                    const RawInputFacts& facts, RawInput& raw);

void clipboard_events_to_keys(InputEvents& events, Modifiers held, const KeyBindings& bindings,
                              const std::vector<ExtraCommand>& commands);

}  // namespace tavrik
