// Answers of the theme and icon-pack pickers: which setting a theme lands in, when the mode
// switches, and what the status line says.
#include "app/commands/looks/look_picker.h"

#include <gtest/gtest.h>

#include "app/desktop/tests/fixed_system_look.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

ThemeEntry theme(std::string id, std::string name, bool dark) {
    ThemeEntry t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.dark = dark;
    return t;
}

struct Case {
    const char* name;
    ThemeMode mode;
    std::optional<bool> system_light;
    bool unsaved;
    const char* pick;
    ThemeMode mode_after;
    std::string dark_after;
    std::string light_after;
    std::optional<std::string> status;
};

TEST(LookPicker, ThemeChoices) {
    const Case cases[] = {
        {"light theme while following a dark system", ThemeMode::System, false, false, "paper", ThemeMode::Light,
         "dark", "paper", "Switched to light mode for \u201cPaper\u201d"},
        {"dark theme while following a dark system", ThemeMode::System, false, false, "night", ThemeMode::System,
         "night", "light", std::nullopt},
        {"dark theme in light mode", ThemeMode::Light, std::nullopt, false, "night", ThemeMode::Dark, "night", "light",
         std::nullopt},
        {"the theme in use with unsaved colours", ThemeMode::Dark, std::nullopt, true, "dark", ThemeMode::Dark, "dark",
         "light", "Discarded the unsaved theme colors"},
        {"a theme that isn't listed", ThemeMode::Dark, std::nullopt, false, "gone", ThemeMode::Dark, "dark", "light",
         std::nullopt},
    };
    for (const Case& c : cases) {
        App app;
        app.themes = {theme("dark", "Dark", true), theme("light", "Light", false), theme("night", "Night", true),
                      theme("paper", "Paper", false)};
        app.system_look = std::make_shared<FixedSystemLook>(c.system_light);
        app.settings.mode = c.mode;
        app.theme_unsaved = c.unsaved;
        EXPECT_TRUE(answer_look_picker(app, "theme", c.pick, std::nullopt, 0)) << c.name;
        EXPECT_EQ(app.settings.mode, c.mode_after) << c.name;
        EXPECT_EQ(app.settings.dark_theme, c.dark_after) << c.name;
        EXPECT_EQ(app.settings.light_theme, c.light_after) << c.name;
        EXPECT_EQ(app.status.text, c.status) << c.name;
    }
}

TEST(LookPicker, IconPacksAndOtherPickers) {
    App app;
    EXPECT_FALSE(answer_look_picker(app, "move", "x", std::nullopt, 0));
    EXPECT_TRUE(answer_look_picker(app, "icons", "mono", std::string("mono"), 0));
    EXPECT_EQ(app.settings.icon_pack, "mono");
    EXPECT_EQ(app.applied_icon_pack, "mono");  // shown already: only the name follows
}

}  // namespace
}  // namespace tavrik
