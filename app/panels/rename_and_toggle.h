#pragma once
// Small operations other parts call: switching between the dark and the light look, and the
// plugin view in the focused tab.

#include <cstddef>
#include <optional>


namespace tavrik {

struct App;

// Dark becomes light and light dark; following the system, the opposite of the look shown.
void toggle_light_dark(App& app);
// The index among the open plugin views of the focused group's current tab, when it is one.
std::optional<std::size_t> front_plugin_view(const App& app);

}  // namespace tavrik
