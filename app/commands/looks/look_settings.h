#pragma once
// The theme studio's asks from the settings pages: a colour changed, the edited theme saved
// under a name, the edits dropped, an icon taken out of the chosen pack, the icon packs read
// again.

#include "ui/pages/settings_pages/settings_action.h"

namespace tavrik {

struct App;

// False for the asks it leaves to the caller. Asks that need a configuration home are
// dropped without one.
bool look_settings_action(App& app, const SettingsAction& action, double now);

}  // namespace tavrik
