// The theme studio's asks: a colour, a theme saved under a name, the edits dropped.
#include "app/commands/looks/look_settings.h"

#include <gtest/gtest.h>

#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "core/vault/state_writer.h"
#include "ui/kit/paint/icon_names.h"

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

TEST_F(LookSettings, RemovingAnIconTouchesOnlyTheChosenPacksOwnFolder) {
    app.config_home = homes.root / "home";
    const stdfs::path home = *app.config_home;
    const std::optional<Icon> trash = builtin_icon("trash");
    ASSERT_TRUE(trash);
    for (const stdfs::path& file : {home / "icons" / "mine" / "trash.svg", home / "icons" / "mine" / "trash.png",
                                    home / "icons" / "mine" / "eye.svg", home / "trash.svg", home / "icons" / "trash.svg"}) {
        testing_app::write_file(file, "<svg/>");
    }
    // The built-in pack and names that would reach outside the pack's folder remove nothing.
    for (const char* pack : {"builtin", "..", ".", "", "a/b"}) {
        app.settings.icon_pack = pack;
        EXPECT_TRUE(look_settings_action(app, RemoveIcon{*trash}, 1.0));
    }
    EXPECT_TRUE(stdfs::exists(home / "trash.svg"));
    EXPECT_TRUE(stdfs::exists(home / "icons" / "trash.svg"));
    EXPECT_TRUE(stdfs::exists(home / "icons" / "mine" / "trash.svg"));

    app.settings.icon_pack = "mine";
    EXPECT_TRUE(look_settings_action(app, RemoveIcon{*trash}, 1.0));
    EXPECT_FALSE(stdfs::exists(home / "icons" / "mine" / "trash.svg"));
    EXPECT_FALSE(stdfs::exists(home / "icons" / "mine" / "trash.png"));
    EXPECT_TRUE(stdfs::exists(home / "icons" / "mine" / "eye.svg"));
    EXPECT_TRUE(look_settings_action(app, RemoveIcon{*trash}, 1.0));  // already gone: nothing to say
}

}  // namespace
}  // namespace tavrik
