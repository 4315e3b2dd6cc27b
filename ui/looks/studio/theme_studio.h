#pragma once
// The theme studio settings page: a preview of the app in the active theme's colours, a row
// per colour key, and the icon pack with the details of one picked icon over a grid of them
// all. It changes nothing itself: every edit is a settings action the application carries out.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/kit/paint/icon.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

enum class StudioTab : std::uint8_t { Colors, Icons };

struct StudioState {
    StudioTab tab = StudioTab::Colors;
    std::optional<std::string> typed_name;
    std::optional<Icon> picked;
};

struct ColorKeyRow {
    std::string_view key;
    std::string_view description;
};
struct ColorKeySection {
    std::string_view heading;
    std::span<const ColorKeyRow> rows;
};
// The five sections of the Colors tab; together they name every colour key once.
std::span<const ColorKeySection> color_key_sections();

// The Colors tab's hint under the name field.
std::string studio_colors_hint(bool unsaved, std::string_view name);
// The Icons tab's hint; `replaced` counts the built-in icons the user's pack replaces.
std::string studio_icons_hint(bool own_pack, std::size_t replaced);

// Draws the page for one frame and appends its actions.
void theme_studio(StudioState& state, PageContext& context);
// One colour row; takes no space when the theme has no colour for the key.
void studio_color_row(const KitContext& kit, std::string_view key, std::string_view description,
                      std::vector<SettingsAction>& actions);

// The page with id "studio", kept with the settings window's registry.
std::unique_ptr<SettingsPage> make_studio_page();

}  // namespace tavrik
