#pragma once
// Developer mode, from the command line or the setting developer: while it is applied the
// palette lists "Show frame timings"; when it stops, the entry goes and the timings hide.

namespace tavrik {

struct App;

// Run while the app is built and in every frame.
void follow_dev_mode(App& app);

}  // namespace tavrik
