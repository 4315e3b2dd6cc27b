#pragma once
// The per-frame update: a fixed sequence of stages, most under a named timing span. Worker
// results and window events are taken in before anything is drawn; autosave runs last but one.

#include <cstdint>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/window/window_app.h"

namespace tavrik {

struct App;

void update(App& app, GuiContext& gui, WindowFrame& frame);

// Stage pieces other parts call.
// Second starts, then the paths asked to open. Keys typed before them go into the note they
// were typed in first: both wait for them as a close does, at most kCloseWaitFrames frames.
void take_handovers(App& app, GuiContext& gui, WindowFrame& frame, double now);
void open_pending(App& app, WindowFrame& frame, double now);
// Saves everything before the window goes. Keys that came with the close, or that still wait
// for a later pass, go into the notes first: the close waits for them, at most
// kCloseWaitFrames frames, and is then honoured.
void handle_close_request(App& app, GuiContext& gui, WindowFrame& frame);
void check_placement(App& app, WindowFrame& frame);
void keep_window_size(App& app, const WindowFacts& facts, double now);
// Focus gained: notes changed on disk are read again, the vault rescanned and the look checked;
// focus lost: everything is saved.
void follow_focus(App& app, bool focused, double now);

inline constexpr double kSlowSaveBeforeQuitMs = 250.0;
inline constexpr std::uint32_t kCloseWaitFrames = 120;
inline constexpr float kPlacementFallback = 80.0f;

}  // namespace tavrik
