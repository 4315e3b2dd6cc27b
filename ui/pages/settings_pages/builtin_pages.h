#pragma once
// Makers of the built-in settings pages.

#include <memory>

#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

std::unique_ptr<SettingsPage> make_general_page();
std::unique_ptr<SettingsPage> make_appearance_page();
std::unique_ptr<SettingsPage> make_background_page();
std::unique_ptr<SettingsPage> make_editor_page();
std::unique_ptr<SettingsPage> make_properties_page();
std::unique_ptr<SettingsPage> make_daily_notes_page();
std::unique_ptr<SettingsPage> make_keybindings_page();
std::unique_ptr<SettingsPage> make_open_source_page();
// A page whose body is another part of the program's; this build shows that it is not here.
std::unique_ptr<SettingsPage> make_stand_in_page(std::string id, std::string title, Icon icon, std::string what);

}  // namespace tavrik
