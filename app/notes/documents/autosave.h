#pragma once
// The frame loop's autosave stage for notes: a note is saved in the background the autosave
// delay after the last edit a frame saw.

#include <optional>

namespace tavrik {

struct App;

// Returns the seconds until a note's delay runs out (a frame is wanted then), or none.
std::optional<double> autosave_notes(App& app, double now);

}  // namespace tavrik
