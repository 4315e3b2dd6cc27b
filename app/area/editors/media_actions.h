#pragma once
// The player card's clicks, carried out by the application's media player on the shared sound
// output (made on first use).

#include "editor/frame/editor_response.h"

namespace tavrik {

struct App;
struct OpenNote;
struct SoundState;

// The application's sound output, made when first asked for.
SoundState& sound_of(App& app);

// Play, pause, seek or back to the start of a sound embedded in `note`.
void act_on_media(App& app, const OpenNote& note, const MediaAction& action);

}  // namespace tavrik
