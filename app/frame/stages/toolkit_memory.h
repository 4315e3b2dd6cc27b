#pragma once
// The window toolkit ran short of memory (its allocator gave up the reserve held back for it):
// the frame leaves out the work that can wait for a later frame, and the status line says why.

namespace tavrik {

struct App;

// True when the toolkit ran short since the last look; the person is then told.
bool toolkit_ran_short(App& app, double now);

}  // namespace tavrik
