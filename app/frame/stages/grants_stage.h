#pragma once
// The frame's grants stage: once grants have changed, each running plugin script is sent its
// grant as the open vault now gives it, so a change made in Settings takes effect at once.

namespace tavrik {

struct App;

void hand_over_grants(App& app);

}  // namespace tavrik
