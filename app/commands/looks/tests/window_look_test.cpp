// The window's look following the mode, the system's look, the theme files and the background
// picture.

#include <gtest/gtest.h>

#include <fstream>

#include <imgui.h>

#include "app/process/logging/log.h"
#include "app/desktop/tests/fixed_system_look.h"
#include "app/commands/looks/window_look.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "ui/looks/applied_looks.h"
#include "app/tests/log_capture.h"

namespace tavrik {
namespace {

using testing_app::TempHomes;

struct LookFixture : ::testing::Test {
    TempHomes homes;
    ImGuiStyle style;
    App app;
    std::shared_ptr<FixedSystemLook> system = std::make_shared<FixedSystemLook>(false);

    void SetUp() override {
        app.config_home = homes.config / "tavrik";
        std::filesystem::create_directories(*app.config_home / "themes");
        app.system_look = system;
        app.settings.dark_theme = "dark";
        app.settings.light_theme = "light";
    }
    void TearDown() override { set_window_made_see_through(false); }
    void write_theme(const std::string& id, const std::string& text) {
        std::ofstream(*app.config_home / "themes" / (id + ".toml")) << text;
    }
};

TEST(WantedTheme, FollowsTheModeAndTheSystem) {
    Settings s;
    s.dark_theme = "nord";
    s.light_theme = "paperlike";
    struct Case {
        ThemeMode mode;
        std::optional<bool> light;
        const char* want;
    };
    for (const Case& c : {Case{ThemeMode::System, true, "paperlike"}, Case{ThemeMode::System, false, "nord"},
                          Case{ThemeMode::System, std::nullopt, "nord"}, Case{ThemeMode::Light, false, "paperlike"},
                          Case{ThemeMode::Dark, true, "nord"}}) {
        s.mode = c.mode;
        EXPECT_EQ(wanted_theme(s, c.light), c.want) << static_cast<int>(c.mode);
    }
}

TEST_F(LookFixture, ASystemFlipAppliesTheOtherThemeNextFrame) {
    apply_theme(app, style, 0.0);
    EXPECT_EQ(app.theme_name, "dark");
    EXPECT_TRUE(app.theme.dark);
    system->set_light(true);
    keep_look_current(app, style, 1.0);
    EXPECT_EQ(app.theme_name, "light");
    EXPECT_FALSE(app.theme.dark);
}

TEST_F(LookFixture, PluginsHearTheThemeModeWithEachAppliedTheme) {
    std::vector<std::string> heard;
    app.event_observer = [&](std::string_view name, std::string_view payload) {
        if (name == "theme.changed") heard.emplace_back(payload);
    };
    apply_theme(app, style, 0.0);  // System mode, dark system
    app.settings.mode = ThemeMode::Light;
    apply_theme(app, style, 1.0);
    app.settings.mode = ThemeMode::Dark;
    apply_theme(app, style, 2.0);
    EXPECT_EQ(heard, (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(LookFixture, UnsavedColoursSurviveASystemFlipButNotASettingsChange) {
    apply_theme(app, style, 0.0);
    app.theme_unsaved = true;
    system->set_light(true);
    keep_look_current(app, style, 1.0);
    EXPECT_EQ(app.theme_name, "dark");
    EXPECT_TRUE(app.theme_unsaved);
    EXPECT_EQ(app.status.text.value_or(""), "");

    system->set_light(false);
    app.settings.dark_theme = "nord";
    keep_look_current(app, style, 2.0);
    EXPECT_EQ(app.theme_name, "nord");
    EXPECT_FALSE(app.theme_unsaved);
    EXPECT_EQ(app.status.text.value_or(""), "Discarded the unsaved theme colors");
}

TEST_F(LookFixture, AnOpenStudioKeepsTheLook) {
    apply_theme(app, style, 0.0);
    app.theme_studio = true;
    system->set_light(true);
    keep_look_current(app, style, 1.0);
    EXPECT_EQ(app.theme_name, "dark");
}

TEST_F(LookFixture, RemovedNamesFallBackToTheBuiltInLookWithOneMessage) {
    app.settings.dark_theme = "gone-theme";
    app.settings.icon_pack = "gone-pack";
    apply_theme(app, style, 0.0);
    EXPECT_EQ(app.settings.dark_theme, "dark");
    EXPECT_EQ(app.settings.light_theme, "light");
    EXPECT_EQ(app.settings.icon_pack, "builtin");
    EXPECT_EQ(app.status.text,
              "\u201cgone-theme\u201d, \u201cgone-pack\u201d no longer exists; using the built-in look");
    EXPECT_EQ(app.theme_name, "dark");
    EXPECT_EQ(app.applied_icon_pack, "builtin");
}

TEST_F(LookFixture, AnIconPackWithProblemsSaysSoWhenApplied) {
    std::filesystem::create_directories(*app.config_home / "icons" / "bad");
    std::ofstream(*app.config_home / "icons" / "bad" / "pack.toml") << "a = ";
    app.settings.icon_pack = "bad";
    apply_theme(app, style, 0.0);
    EXPECT_EQ(app.applied_icon_pack, "bad");
    EXPECT_TRUE(app.status.text.value_or("").starts_with("Icon pack \u201cbad\u201d: pack.toml: "))
        << app.status.text.value_or("");
    EXPECT_EQ(app.icon_pack_problems, app.status.text) << "the settings pages show the same text";

    // Switching the pack alone (the frame's follower) clears it; the built-in pack has none.
    app.settings.icon_pack = "builtin";
    keep_look_current(app, style, 1.0);
    EXPECT_EQ(app.applied_icon_pack, "builtin");
    EXPECT_EQ(app.icon_pack_problems, std::nullopt);
}

TEST(IconPackProblems, AreOneLineWithThePacksName) {
    IconPack pack;
    pack.name = "mine";
    EXPECT_FALSE(icon_pack_problems_text(pack));
    pack.problems = {"x.svg is empty", "y.png is too big"};
    EXPECT_EQ(icon_pack_problems_text(pack), "Icon pack \u201cmine\u201d: x.svg is empty; y.png is too big");
}

TEST_F(LookFixture, AThemeFileEditedOutsideShowsWhenTheWindowGainsFocus) {
    write_theme("mine", "base = \"dark\"\n[colors]\nbg = \"#102030\"\n");
    app.settings.dark_theme = "mine";
    apply_theme(app, style, 0.0);
    ASSERT_EQ(app.theme_name, "mine");
    const Color32 before = app.theme.bg;
    write_theme("mine", "base = \"dark\"\n[colors]\nbg = \"#304050\"\n");
    focus_look(app, style, 1.0);
    EXPECT_NE(app.theme.bg, before);
    EXPECT_EQ(system->refreshes, 1);

    // With unsaved colours only the icon packs are read again.
    app.theme_unsaved = true;
    const Color32 kept = app.theme.bg;
    write_theme("mine", "base = \"dark\"\n[colors]\nbg = \"#506070\"\n");
    focus_look(app, style, 2.0);
    EXPECT_EQ(app.theme.bg, kept);
}

TEST(BackdropRange, CoversTheWindowWithoutDistortion) {
    struct Case {
        float pw, ph, ww, wh;
        std::array<float, 4> want;
    };
    for (const Case& c : {Case{100, 100, 200, 100, {0, 0.25f, 1, 0.75f}}, Case{400, 100, 200, 100, {0.25f, 0, 0.75f, 1}},
                          Case{200, 100, 200, 100, {0, 0, 1, 1}}, Case{0, 100, 200, 100, {0, 0, 1, 1}},
                          Case{100, 100, 0, 100, {0, 0, 1, 1}}}) {
        const std::array<float, 4> got = backdrop_texture_range(c.pw, c.ph, c.ww, c.wh);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << c.pw << "x" << c.ph << " in " << c.ww;
    }
    EXPECT_EQ(backdrop_alpha(1.0f), 255);
    EXPECT_EQ(backdrop_alpha(0.5f), 128);
    EXPECT_EQ(backdrop_alpha(2.0f), 255);
    EXPECT_EQ(backdrop_alpha(0.0f), 0);
}

class ScriptedPictures final : public BackdropPictures {
public:
    BackdropPicture answer;
    int asked = 0;
    BackdropPicture request_image(std::string_view) override {
        ++asked;
        return answer;
    }
};

TEST_F(LookFixture, AMissingPictureIsLoggedOnce) {
    apply_theme(app, style, 0.0);
    app.settings.backdrop = "/no/such/picture.png";
    ScriptedPictures pictures;
    pictures.answer.state = BackdropPicture::State::Failed;
    pictures.answer.error = "No such file";
    capture_log_for_tests(true);
    for (int i = 0; i < 3; ++i) keep_backdrop(app, style, pictures, nullptr, ImVec2(800, 600), i);
    const std::string log = take_captured_log();
    capture_log_for_tests(false);
    EXPECT_EQ(pictures.asked, 3);
    std::size_t count = 0;
    for (std::size_t at = log.find("Couldn't show the background picture"); at != std::string::npos;
         at = log.find("Couldn't show the background picture", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;
    EXPECT_FALSE(app.backdrop_shown);
    EXPECT_EQ(app.surface_alpha, (std::array<float, 5>{1, 1, 1, 1, 1}));
}

TEST_F(LookFixture, AShownPictureMakesTheLookSeeThroughAndFollowsTheCardsSetting) {
    apply_theme(app, style, 0.0);
    app.settings.backdrop = "/pictures/sky.png";
    ScriptedPictures pictures;
    pictures.answer.state = BackdropPicture::State::Ready;
    pictures.answer.width = 100;
    pictures.answer.height = 100;
    keep_backdrop(app, style, pictures, nullptr, ImVec2(800, 600), 1.0);
    EXPECT_TRUE(app.backdrop_shown);
    EXPECT_FALSE(app.see_through_applied.in_use);  // the theme follows in the next frame
    EXPECT_FLOAT_EQ(app.surface_alpha[0], 0.75f);
    EXPECT_FLOAT_EQ(app.surface_alpha[4], 0.85f);

    keep_backdrop(app, style, pictures, nullptr, ImVec2(800, 600), 2.0);
    EXPECT_TRUE(app.see_through_applied.in_use);
    EXPECT_FLOAT_EQ(app.see_through_applied.cards, 0.85f);

    set_surface_translucency(app.settings.surfaces, "cards", 0.5f);
    keep_backdrop(app, style, pictures, nullptr, ImVec2(800, 600), 3.0);
    EXPECT_FLOAT_EQ(app.see_through_applied.cards, 0.5f);
    EXPECT_FLOAT_EQ(app.surface_alpha[4], 0.5f);

    // The picture goes: the look stops being see-through.
    app.settings.backdrop.clear();
    keep_backdrop(app, style, pictures, nullptr, ImVec2(800, 600), 4.0);
    EXPECT_FALSE(app.backdrop_shown);
    keep_backdrop(app, style, pictures, nullptr, ImVec2(800, 600), 5.0);
    EXPECT_FALSE(app.see_through_applied.in_use);
    EXPECT_EQ(app.surface_alpha, (std::array<float, 5>{1, 1, 1, 1, 1}));
}

TEST(SystemLookAnswers, ColorSchemeNumbers) {
    EXPECT_EQ(look_of_color_scheme(0), std::nullopt);
    EXPECT_EQ(look_of_color_scheme(1), std::optional<bool>(false));
    EXPECT_EQ(look_of_color_scheme(2), std::optional<bool>(true));
    EXPECT_EQ(look_of_color_scheme(7), std::nullopt);
}

}  // namespace
}  // namespace tavrik
