#pragma once
// The theme picker and the answers of the theme and icon-pack pickers.

#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

struct App;

// Reads the themes again and opens the palette as the "theme" picker, the theme of the current
// mode marked.
void pick_theme(App& app);

// Carries out a choice of the "theme" or "icons" picker; false for any other picker. A chosen
// theme becomes its kind's theme (and the mode, unless the mode follows the system); following a
// system look of the other kind switches the mode and says so. `icon_pack_shown`: the pack the
// window shows already, which then needs no new look.
bool answer_look_picker(App& app, std::string_view picker_id, std::string_view chosen,
                        const std::optional<std::string>& icon_pack_shown, double now);

}  // namespace tavrik
