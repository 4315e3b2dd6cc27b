#pragma once
// The frame's stages whose subsystems this build does not have. Each is called in its place in
// the frame and does nothing visible: no sound state or media player is ever made (sound
// isn't in this build), no plugin script runs to be handed grants, and the formula engine reads
// the math settings itself each time the editors lay a note out, so no renderer is registered.

namespace tavrik {

struct App;

void follow_sound(App& app);
void follow_media_player(App& app);
void hand_over_grants(App& app);
void follow_math_renderers(App& app);

}  // namespace tavrik
