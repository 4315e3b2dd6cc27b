// The theme studio's asks: a colour, a theme saved under a name, the edits dropped.
#include "app/commands/looks/look_settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "app/commands/looks/icon_packs.h"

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

TEST_F(LookSettings, NewPacksTakeTheNextFreeNameAndStartWithTheirPackToml) {
    app.config_home = homes.root / "home";
    const stdfs::path packs = *app.config_home / "icons";
    stdfs::create_directories(packs / "my-icons");
    std::ofstream(packs / "my-icons-2") << "a file counts too";
    EXPECT_TRUE(look_settings_action(app, NewIconPack{}, 1.0));
    EXPECT_EQ(app.settings.icon_pack, "my-icons-3");
    const stdfs::path toml = packs / "my-icons-3" / "pack.toml";
    ASSERT_TRUE(stdfs::exists(toml));
    std::ifstream in(toml);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, new_pack_toml());
    EXPECT_EQ(text.back(), '\n');
    // Python's TOML reader sees only the name, the tint and an empty [files] table.
    const std::string cmd = "python3 -c \"import sys, tomllib; d = tomllib.load(open(sys.argv[1], 'rb')); "
                            "assert d == {'name': 'My icons', 'tint': True, 'files': {}}, d\" '" +
                            toml.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "python3 with tomllib must read the pack";
}

TEST_F(LookSettings, TwoNewPacksInARowAreMyIconsThenMyIcons2WithTheGoldenPackToml) {
    app.config_home = homes.root / "home";
    EXPECT_TRUE(look_settings_action(app, NewIconPack{}, 1.0));
    EXPECT_EQ(app.settings.icon_pack, "my-icons");
    EXPECT_TRUE(look_settings_action(app, NewIconPack{}, 2.0));
    EXPECT_EQ(app.settings.icon_pack, "my-icons-2") << "the setting names the second";
    const stdfs::path toml = *app.config_home / "icons" / "my-icons-2" / "pack.toml";
    std::ifstream in(toml);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::string names;
    for (const Icon icon : ALL_ICONS) names += (names.empty() ? "" : ", ") + std::string(icon_name(icon));
    ASSERT_TRUE(names.starts_with("plus, minus, ")) << names;
    const std::string golden =
        "# tavrik icon pack. Each icon is <name>.svg or <name>.png, named after the\n"
        "# icon it replaces; the rest stay built in. Build it in Settings \u2192 Theme studio.\n"
        "# Names: " + names + "\n"
        "# Others give files, folders and plugins' icons their own: file-pdf.svg for\n"
        "# .pdf files, folder-daily.svg for a folder called Daily, or a plugin's icon name.\n"
        "\n"
        "name = \"My icons\"\n"
        "# Tint icons with the theme's colors. Set to false for full-color icons.\n"
        "tint = true\n"
        "\n"
        "# Kinds of file, by extension: the icon each shows with (a built-in one's\n"
        "# name, as above, or one of this pack's images) and a color for it.\n"
        "# Built in, code is file-code, scripts file-shell, data file-data, text\n"
        "# file-text and archives file-archive.\n"
        "[files]\n"
        "# py = { icon = \"file-code\", color = \"#3572a5\" }\n"
        "# sh = \"file-shell\"\n"
        "# rs = { color = \"#dea584\" }\n";
    EXPECT_EQ(text, golden);
    EXPECT_EQ(std::count(names.begin(), names.end(), ',') + 1, 109);
    const std::string cmd = "python3 -c \"import sys, tomllib; d = tomllib.load(open(sys.argv[1], 'rb')); "
                            "assert d == {'name': 'My icons', 'tint': True, 'files': {}}, d\" '" +
                            toml.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "python3 with tomllib must read the pack";
}

TEST_F(LookSettings, APackThatCantBeWrittenIsNotPutInUse) {
    app.config_home = homes.root / "home";
    stdfs::create_directories(*app.config_home);
    std::ofstream(*app.config_home / "icons") << "a file where the packs folder goes";
    app.settings.icon_pack = "builtin";
    EXPECT_TRUE(look_settings_action(app, NewIconPack{}, 1.0));
    EXPECT_EQ(app.settings.icon_pack, "builtin");
    EXPECT_TRUE(app.status.text.value_or("").starts_with("Couldn't start an icon pack: ")) << app.status.text.value_or("");
}

TEST_F(LookSettings, PicturesGoIntoThePackInUse) {
    app.config_home = homes.root / "home";
    stdfs::create_directories(*app.config_home);
    const stdfs::path svg = homes.root / "star.SVG", png = homes.root / "star.png", gif = homes.root / "star.gif";
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><rect width='16' height='16'/></svg>";
    static const char kPixel[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    std::ofstream(png, std::ios::binary).write(kPixel, sizeof kPixel - 1);
    std::ofstream(gif) << "GIF89a";
    const Icon star = builtin_icon("star").value();

    EXPECT_TRUE(look_settings_action(app, SetIcon{star, gif}, 1.0));
    EXPECT_EQ(app.status.text, "Icons are .svg or .png files");
    EXPECT_FALSE(stdfs::exists(*app.config_home / "icons"));

    app.settings.icon_pack = "builtin";
    EXPECT_TRUE(look_settings_action(app, SetIcon{star, png}, 2.0));
    EXPECT_EQ(app.settings.icon_pack, "my-icons") << "a pack of the user's own is started";
    EXPECT_EQ(app.status.text, "Replaced the star icon");
    const stdfs::path folder = *app.config_home / "icons" / "my-icons";
    EXPECT_TRUE(stdfs::exists(folder / "star.png"));
    EXPECT_TRUE(look_settings_action(app, SetIcon{star, svg}, 3.0));
    EXPECT_TRUE(stdfs::exists(folder / "star.svg"));
    EXPECT_FALSE(stdfs::exists(folder / "star.png")) << "one picture per icon";

    stdfs::remove_all(folder);
    EXPECT_TRUE(look_settings_action(app, SetIcon{star, svg}, 4.0));
    EXPECT_EQ(app.status.text.value_or("").rfind("Couldn't copy the icon: ", 0), 0u) << app.status.text.value_or("");
}

}  // namespace
}  // namespace tavrik
