#pragma once
// Keys for plugins: each key press and release of the frame goes to the plugins that hear
// "key.down" or "key.up", with the place it went to; while a running plugin has taken the note
// editor's keys, the editor's keys and typing are kept from it.

#include <optional>
#include <string_view>

namespace tavrik {

struct App;
class GuiContext;

// Where the frame's keys go, by the names scripts know: "palette", "editor", "board",
// "plugin", "sidebar", "field" or "window". `plugin_view` is the plugin view ("plugin/view")
// with a focused input, if any.
struct KeyFacts {
    bool palette = false;
    bool editor = false;
    bool board = false;
    std::optional<std::string_view> plugin_view;
    bool tree = false;
    bool plugin_pressed_last = false;  // a plugin view took the last pointer press
    bool wants_text = false;
};
std::string_view key_place(const KeyFacts& facts);

// Stage 18: notes the frame of a pointer press, then hands the keys to plugins.
void hear_keys(App& app, GuiContext& gui);

}  // namespace tavrik
