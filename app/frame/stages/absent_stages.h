#pragma once
// The frame's stages whose subsystems this build does not have. Each is called in its place in
// the frame and does nothing visible: no plugin script runs to be handed grants.

namespace tavrik {

struct App;

void hand_over_grants(App& app);

}  // namespace tavrik
