#pragma once
// The accessibility output follows the screen_reader setting once an accessibility client
// has asked for the tree.

#include <optional>

namespace tavrik {

struct App;

// `asked`: a client asked for the accessibility tree in this frame (never on this build's
// window layer, which has no accessibility bridge). Answers the output's new state when it
// is to be switched.
std::optional<bool> follow_screen_reader(App& app, bool asked);

}  // namespace tavrik
