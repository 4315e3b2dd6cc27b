// The theme studio's asks: a colour, a theme saved under a name, the edits dropped.
#include "app/look_actions/look_settings.h"

#include <gtest/gtest.h>

#include "app/record/app.h"
#include "app/tests/app_test_util.h"
#include "core/vault/state_writer.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using namespace settings_action;

struct LookSettings : ::testing::Test {
    testing_app::TempHomes homes;
    App app;
    void SetUp() override {
        app.persists = false;
        app.theme = Theme::base_dark();
    }
    void TearDown() override { wait_for_state_writes(); }
};

TEST_F(LookSettings, AColourChangesTheEditedThemeAndMarksItUnsaved) {
    const Color32 red = Color32::rgb(200, 10, 10);
    EXPECT_TRUE(look_settings_action(app, SetColor{"accent", red}, 1.0));
    EXPECT_EQ(app.theme.accent, red);
    EXPECT_TRUE(app.theme_unsaved);
    app.theme_unsaved = false;
    EXPECT_TRUE(look_settings_action(app, SetColor{"no such key", red}, 1.0));
    EXPECT_FALSE(app.theme_unsaved);
    EXPECT_FALSE(look_settings_action(app, Close{}, 1.0));
}

TEST_F(LookSettings, SavingNeedsAHomeAndSaysWhenTheThemeShows) {
    EXPECT_TRUE(look_settings_action(app, SaveTheme{"Mine"}, 1.0));  // no home: dropped
    EXPECT_FALSE(app.status.text);

    app.config_home = homes.root / "home";
    stdfs::create_directories(*app.config_home);
    app.theme_unsaved = true;
    app.settings.mode = ThemeMode::Light;
    EXPECT_TRUE(look_settings_action(app, SaveTheme{"Mine"}, 1.0));
    EXPECT_EQ(app.status.text, "Saved \u201cMine\u201d; it shows while the system is in dark mode");
    EXPECT_NE(app.settings.dark_theme, "dark");
    EXPECT_TRUE(stdfs::exists(*app.config_home / "themes" / (app.settings.dark_theme + ".toml")))
        << app.settings.dark_theme;
    EXPECT_FALSE(app.theme_unsaved);

    app.settings.mode = ThemeMode::Dark;
    app.theme = Theme::base_dark();
    EXPECT_TRUE(look_settings_action(app, SaveTheme{"Night"}, 1.0));
    EXPECT_EQ(app.status.text, "Saved the theme \u201cNight\u201d");
}

TEST_F(LookSettings, RevertingDropsTheUnsavedColours) {
    app.config_home = homes.root / "home";
    stdfs::create_directories(*app.config_home);
    app.settings.mode = ThemeMode::Dark;
    ASSERT_TRUE(look_settings_action(app, SetColor{"accent", Color32::rgb(1, 2, 3)}, 1.0));
    EXPECT_TRUE(look_settings_action(app, RevertTheme{}, 1.0));
    EXPECT_FALSE(app.theme_unsaved);
    EXPECT_EQ(app.theme.accent, Theme::base_dark().accent);
}

}  // namespace
}  // namespace tavrik
