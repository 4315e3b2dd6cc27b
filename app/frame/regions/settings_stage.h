#pragma once
// The settings window in the frame: drawn while open, and every action its pages ask for
// carried out in the order asked, each timed; with developer mode on, one that takes more than
// 5 ms is logged with its text form.

#include <optional>
#include <string>
#include <string_view>

#include "ui/pages/settings_pages/settings_action.h"

namespace tavrik {

struct App;
class GuiContext;

inline constexpr double kSlowSettingsActionMs = 5.0;

// "OpenUrl(\"https://…\")", "AllowPlugins(true)", "Close": the variant's name and its values.
std::string settings_action_text(const SettingsAction& action);

// The log line for an action that took `ms`, or none: only past 5 ms, only in developer mode.
std::optional<std::string> slow_settings_report(const SettingsAction& action, double ms, bool developer);

void open_settings_window(App& app);
// Opens the settings window on a page ("id" or "id/sub-path"); false, on the page it would show
// anyway, for a page it doesn't have.
bool open_settings_page(App& app, std::string_view page_path);
// The open page's key capture, before the keys reach plugins and chords: the keybindings page
// takes the chord it is recording; a page that answers Changed has the settings written.
void run_settings_key_capture(App& app, GuiContext& gui);
void run_settings_stage(App& app, GuiContext& gui, double now);
// One action of a settings page.
void settings_page_actions(App& app, const SettingsAction& action, double now);

}  // namespace tavrik
