#pragma once
// The frame's last stage but one: keeps each open note's looks and tags in step with its
// unsaved text, puts back edits of read-only notes, hears note changes at most every quarter
// second per note, saves every document left alone for the autosave delay (or unsaved for the
// longest wait, however the typing goes on), and asks for a frame at the moment the next one
// becomes due.

#include <optional>

#include "plugin/events/event_hub.h"

namespace tavrik {

struct App;
class GuiContext;

// Returns the seconds until the next document is due (a frame is wanted then), or none. In a
// frame already `busy` (its other work long), a note due is saved in the next frame instead,
// put off once: a frame that opens a card as typing stops then doesn't also save.
std::optional<double> run_autosave_stage(App& app, double now, bool busy = false);

}  // namespace tavrik
