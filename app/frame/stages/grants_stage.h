#pragma once
// The frame's grants stage: once grants have changed, each running plugin script is sent its
// grant as the open vault now gives it, so a change made in Settings takes effect at once; the
// events the new grant no longer lets it hear are unsubscribed, and its items drawn again.

#include <string_view>

namespace tavrik {

struct App;

void hand_over_grants(App& app);

// Drops the plugin's event subscriptions its effective grant no longer lets it hear.
void prune_plugin_subscriptions(App& app, std::string_view plugin);

}  // namespace tavrik
