#pragma once
// The frame's stages whose subsystems this build does not have. Each is called in its place in
// the frame and does nothing visible: no plugin script runs to be handed grants, and the formula engine reads
// the math settings itself each time the editors lay a note out, so no renderer is registered.

namespace tavrik {

struct App;

void hand_over_grants(App& app);
void follow_math_renderers(App& app);

}  // namespace tavrik
