#pragma once
// Everything that floats over the window, drawn last every frame in a fixed order: the version
// compare, the board export, the replace-in-all-notes dialog, the context menu, the pending
// dialog and, only while none is pending, the dialogs plugins queued. Each is driven by its
// request in the record; an answer is acted on at once.

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/window/window_app.h"

namespace tavrik {

struct App;

// `frame` is needed only by answers that quit; `now` is the frame time in seconds.
void show_overlays(App& app, const KitContext& kit, WindowFrame* frame, double now);

// The pending dialog alone; true when it was answered in this frame.
bool show_pending_dialog(App& app, const KitContext& kit, WindowFrame* frame, double now);

}  // namespace tavrik
