#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "shared/color.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"
#include "ui/kit/theme/installed_plugins.h"
#include "ui/kit/theme/tests/hex_colour.h"
#include "ui/kit/theme/theme_file.h"

namespace tavrik {
namespace {
namespace fs = std::filesystem;

const std::string kOpen = "Theme \xe2\x80\x9c";
const std::string kClose = "\xe2\x80\x9d: ";
std::string q(std::string_view s) { return "\xe2\x80\x9c" + std::string(s) + "\xe2\x80\x9d"; }

class Home : public ::testing::Test {
protected:
    void SetUp() override {
        home = *private_temp_dir("tavrik-theme-test");
        fs::create_directories(home / "themes");
        forget_installed_plugins();
    }
    void TearDown() override {
        set_plugin_host(nullptr);
        forget_installed_plugins();
        fs::remove_all(home);
    }
    void put(const fs::path& relative, std::string_view text) {
        fs::create_directories((home / relative).parent_path());
        std::ofstream(home / relative, std::ios::binary) << text;
    }
    OpenedTheme from(std::string_view text) { return theme_from_text("t", text, home); }

    fs::path home;
};

std::vector<std::string> run_lines(const std::string& command) {
    std::vector<std::string> out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::string line;
    while (std::fgets(buf, sizeof buf, pipe)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            out.push_back(line);
            line.clear();
        }
    }
    pclose(pipe);
    return out;
}

TEST_F(Home, ProblemsComeInOrderJoinedInOneText) {
    const OpenedTheme t = from(
        "zeta = 1\nalpha = 2\nbase = \"sepia\"\n"
        "[colors]\nbg = \"#000000\"\ntext = \"#000000\"\ntab_bar = 12\nmystery = \"#fff\"\n"
        "[colors.tasks]\ndue = \"nope\"\nok = \"#ff0000\"\n"
        "[opacity]\npage = 0.2\nwindow = 0.5\n");
    ASSERT_TRUE(t.problem);
    EXPECT_EQ(*t.problem, kOpen + "t" + kClose + "there's no " + q("alpha") +
                              " in a theme (name, base, [colors], [opacity], [source]), there's no " + q("zeta") +
                              " in a theme (name, base, [colors], [opacity], [source]), base " + q("sepia") +
                              " is dark or light, unknown color " + q("mystery") +
                              ", bad color 12 for tab_bar, bad color for tasks/due, opacity page is a number from "
                              "0.3 to 1, unknown opacity " + q("window") +
                              ", its text is hard to read on its page (1.0:1; 3:1 or more reads well)");
    // tab_bar keeps the base colour and does not follow chrome; the good part colour is kept.
    EXPECT_EQ(t.theme.tab_bar, midnight_theme().tab_bar);
    EXPECT_EQ(t.theme.extra.at("tasks/ok"), hex("#ff0000"));
    EXPECT_FALSE(t.theme.extra.contains("tasks/due"));
    EXPECT_EQ(t.theme.name, "t");
}

TEST_F(Home, FixedOutcomesNeedNoFile) {
    put("themes/light.toml", "base = \"dark\"\n");
    OpenedTheme light = read_theme_file("light", home);
    EXPECT_EQ(light.theme.name, "Paper");
    EXPECT_FALSE(light.problem);
    OpenedTheme unknown = read_theme_file("no-such-theme", home);
    EXPECT_EQ(unknown.theme.name, "Midnight");
    EXPECT_FALSE(unknown.problem);
    OpenedTheme missing = read_theme_file("someplugin/ocean", home);
    EXPECT_EQ(missing.theme.name, "Midnight");
    EXPECT_EQ(missing.problem, kOpen + "someplugin/ocean" + kClose + "the plugin it comes with isn't installed");
    OpenedTheme broken = from("name = \"x\"\n[colors\n");
    ASSERT_TRUE(broken.problem);
    EXPECT_EQ(broken.problem->rfind(kOpen + "t" + kClose, 0), 0u);
    EXPECT_EQ(broken.theme.name, "Midnight");
    OpenedTheme wrong_kind = from("name = 5\n");
    ASSERT_TRUE(wrong_kind.problem);
    EXPECT_NE(wrong_kind.problem->find("name"), std::string::npos);
    // A letter outside ASCII where a key or white space is read (once undefined behaviour in a
    // TOML library) is a reading problem like any other.
    const OpenedTheme accented = from("[colors]\nsyntaxRos\xc3\xa9 Pine = 1\n\xc2\xa1 = 2\n");
    EXPECT_EQ(accented.theme.name, "Midnight");
    EXPECT_TRUE(accented.problem);
    EXPECT_TRUE(from(std::string("name = \"a\xff\"\n")).problem);
    EXPECT_EQ(from("colors = \"red\"\n").theme.name, "Midnight");
    EXPECT_TRUE(from("colors = \"red\"\n").problem);
}

TEST_F(Home, HomeFileBeatsTheBuiltInInPlace) {
    put("themes/nord.toml", "name = \"My Nord\"\n[colors]\nbg = \"#101010\"\n");
    EXPECT_EQ(read_theme_file("nord", home).theme.name, "My Nord");
    EXPECT_EQ(read_theme_file("nord", std::nullopt).theme.name, "Nord");
    const std::vector<ThemeEntry> list = list_themes(home);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[0].id, "dark");
    EXPECT_EQ(list[1].id, "light");
    EXPECT_EQ(list[2].id, "nord");
    EXPECT_EQ(list[2].name, "My Nord");
    EXPECT_EQ(list[2].bg, hex("#101010"));
    put("themes/zz.toml", "name = \"Zed\"\n");
    for (const char* other : {"themes/notes.txt", "themes/dark.TOML", "themes/.toml", "themes/dark.toml.bak"})
        put(other, "name = \"Not a theme\"\n");
    const std::vector<ThemeEntry> more = list_themes(home);
    ASSERT_EQ(more.size(), 13u);
    EXPECT_EQ(more.back().id, "zz");
    EXPECT_EQ(more.back().name, "Zed");
    // Without a home: the two bases and the ten built-ins.
    EXPECT_EQ(list_themes(std::nullopt).size(), 12u);
}

TEST_F(Home, BaseFollowersAndOpacities) {
    EXPECT_FALSE(from("base = \" Light \"\n").theme.dark);
    EXPECT_EQ(from("base = \" Light \"\n").theme.bg, paper_theme().bg);
    const Theme only_bg = from("[colors]\nbg = \"#223344\"\n").theme;
    EXPECT_EQ(only_bg.on_accent, hex("#223344"));
    const Theme chrome = from("[colors]\nchrome = \"#445566\"\nsidebar = \"#010101\"\n").theme;
    EXPECT_EQ(chrome.sidebar, hex("#010101"));
    EXPECT_EQ(chrome.tab_bar, hex("#445566"));
    EXPECT_EQ(chrome.status_bar, hex("#445566"));
    const Theme success = from("[colors]\ncallout_success = \"#00ff00\"\n").theme;
    EXPECT_EQ(success.success, hex("#00ff00"));
    EXPECT_EQ(success.added, hex("#00ff00"));
    const OpenedTheme op = from("[opacity]\npage = 1\ncode = 0.3\n");
    EXPECT_FALSE(op.problem);
    EXPECT_EQ(op.theme.opacities.values[0], 1.0f);
    EXPECT_EQ(op.theme.opacities.values[6], 0.3f);
    EXPECT_FALSE(op.theme.opacities.values[1]);
    EXPECT_TRUE(from("[opacity]\npage = \"0.5\"\n").problem);
    EXPECT_TRUE(from("[opacity]\npage = 1.01\n").problem);
    EXPECT_TRUE(from("[opacity]\npage = nan\n").problem);
    // A light bg makes the theme light whatever its base says.
    EXPECT_FALSE(from("[colors]\nbg = \"#ffffff\"\ntext = \"#000000\"\n").theme.dark);
}

TEST(ThemeFileId, Table) {
    const std::pair<const char*, const char*> cases[] = {
        {"Nord", "nord-custom"},
        {"  My Theme!!  ", "my-theme"},
        {"\xc3\x9c" "n\xc3\xaf" "code Blue", "\xc3\xbc" "n\xc3\xaf" "code-blue"},
        {"!!!", "my-theme"},
        {"", "my-theme"},
        {"dark", "dark-custom"},
        {"Ocean  --  Deep", "ocean-deep"},
        {"../../etc/passwd", "etc-passwd"},
        {"A/B\\C", "a-b-c"},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(theme_file_id(name), id) << name;
}

TEST_F(Home, WritingLeavesOutFollowersThatMatchAndRoundTrips) {
    const std::string text = theme_file_text(midnight_theme(), "Midnight");
    for (const char* left_out : {"sidebar", "tab_bar", "status_bar", "math", "success", "warning", "added",
                                 "removed", "on_accent"})
        EXPECT_EQ(text.find(std::string("\n") + left_out + " = "), std::string::npos) << left_out;
    EXPECT_NE(text.find("\nbg = \"#19191d\"\n"), std::string::npos);
    // A translucent colour is written unmultiplied; it reads back to the same stored colour.
    EXPECT_NE(text.find("\naccent_soft = \"#a58ff822\"\n"), std::string::npos);
    EXPECT_EQ(text.rfind("# tavrik theme.", 0), 0u);

    Theme t = paper_theme();
    t.declared = {{"tasks/due", "Due", "Tasks", std::nullopt, std::nullopt, std::nullopt}};
    set_theme_color(t, "chrome", hex("#dde0e4"));
    set_theme_color(t, "tab_bar", hex("#aabbcc80"));
    set_theme_color(t, "accent", hex("#12345678"));
    t.extra["tasks/due"] = hex("#ff000080");
    t.extra["other plugin/odd name.x"] = hex("#00ff00");
    set_surface_translucency(t.opacities, "cards", 0.85f);
    set_surface_translucency(t.opacities, "page", 1.0f);
    Result<std::string> id = write_theme_file(t, "Quote \"me\" \\ now", home);
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_EQ(*id, "quote-me-now");
    const OpenedTheme back = read_theme_file(*id, home);
    EXPECT_FALSE(back.problem) << *back.problem;
    EXPECT_EQ(back.theme.name, "Quote \"me\" \\ now");
    EXPECT_FALSE(back.theme.dark);
    for (const ColorKeyInfo& info : color_key_table())
        EXPECT_EQ(key_color(back.theme, info.key), key_color(t, info.key)) << info.name;
    EXPECT_EQ(back.theme.extra, t.extra);
    EXPECT_EQ(back.theme.opacities, t.opacities);
    const std::string written = theme_file_text(t, "x");
    EXPECT_NE(written.find("\n[opacity]\npage = 1\ncards = 0.85\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[colors.\"tasks\"]\ndue = \"#ff000080\"\n"), std::string::npos) << written;
    // Writing again replaces the file and leaves no temporary behind.
    ASSERT_TRUE(write_theme_file(t, "Quote \"me\" \\ now", home).ok());
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home / "themes")) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(Home, OversizedAndEscapingFilesAreRefused) {
    put("themes/big.toml", "name = \"Big\"\n# " + std::string(kThemeFileMaxBytes, 'x') + "\n");
    const OpenedTheme big = read_theme_file("big", home);
    EXPECT_EQ(big.theme.name, "Midnight");
    EXPECT_EQ(big.problem, kOpen + "big" + kClose + "the file is larger than 1 MiB");
    EXPECT_EQ(from(std::string(kThemeFileMaxBytes + 1, ' ')).problem, kOpen + "t" + kClose + "the file is larger than 1 MiB");

    put("secret.toml", "name = \"Outside\"\n");
    for (const char* id : {"../secret", "..", "/etc/passwd", "..\\secret"})
        EXPECT_NE(read_theme_file(id, home).theme.name, "Outside") << id;
    EXPECT_TRUE(std::holds_alternative<ThemeSourceUnknown>(find_theme_source("..", home)));
    EXPECT_TRUE(std::holds_alternative<ThemeSourcePluginMissing>(find_theme_source("../secret", home)));
    EXPECT_TRUE(std::holds_alternative<ThemeSourcePluginMissing>(find_theme_source("/etc/passwd", home)));
    // A link in themes/ that leads out of it is not read.
    fs::create_symlink(home / "secret.toml", home / "themes" / "linked.toml");
    EXPECT_TRUE(std::holds_alternative<ThemeSourceUnknown>(find_theme_source("linked", home)));
    // A folder named like a theme is not a theme file.
    fs::create_directories(home / "themes" / "dir.toml");
    EXPECT_TRUE(std::holds_alternative<ThemeSourceUnknown>(find_theme_source("dir", home)));
}

class FakeHost final : public ThemePluginHost {
public:
    explicit FakeHost(std::vector<ThemePlugin> plugins) : plugins_(std::move(plugins)) {}
    bool available() const override { return true; }
    std::vector<ThemePlugin> list_plugin_folders(const fs::path&) const override {
        ++calls;
        return plugins_;
    }
    mutable int calls = 0;

private:
    std::vector<ThemePlugin> plugins_;
};

TEST_F(Home, PluginThemesAndDeclaredColours) {
    const fs::path folder = home / "plugins" / "ocean-pack";
    put("plugins/ocean-pack/plugin.toml", "id = \"ocean-pack\"\n");
    put("plugins/ocean-pack/themes/ocean.toml", "name = \"Ocean\"\n[colors]\nbg = \"#002b36\"\n");
    put("outside.toml", "name = \"Outside\"\n");
    ThemePlugin p;
    p.id = "ocean-pack";
    p.name = "Ocean Pack";
    p.folder = folder;
    p.theme_files = {"../../outside.toml", (home / "outside.toml").string(), "themes/ocean.toml"};
    p.colors = {{"wave", "Wave", "#0000ff", std::nullopt, std::nullopt},
                {"foam", "Foam", std::nullopt, "#eeeeee", std::string("wave")},
                {"ink", "Ink", "zz", std::nullopt, std::string("text")}};
    auto host = std::make_shared<FakeHost>(std::vector<ThemePlugin>{p});
    set_plugin_host(host);

    const OpenedTheme ocean = read_theme_file("ocean-pack/ocean", home);
    EXPECT_EQ(ocean.theme.name, "Ocean");
    EXPECT_FALSE(ocean.problem);
    EXPECT_EQ(read_theme_file("ocean-pack/outside", home).problem,
              kOpen + "ocean-pack/outside" + kClose + "the plugin it comes with isn't installed");
    ASSERT_EQ(ocean.theme.declared.size(), 3u);
    EXPECT_EQ(ocean.theme.declared[1].name, "ocean-pack/foam");
    EXPECT_EQ(ocean.theme.declared[1].follows, "ocean-pack/wave");
    EXPECT_EQ(ocean.theme.declared[2].follows, "text");
    EXPECT_FALSE(ocean.theme.declared[2].dark);
    EXPECT_EQ(theme_color_by_key(ocean.theme, "ocean-pack/foam"), hex("#0000ff"));
    EXPECT_EQ(theme_color_by_key(ocean.theme, "ocean-pack/ink"), ocean.theme.text);
    // Even a fixed outcome carries the declared colours.
    EXPECT_EQ(read_theme_file("dark", home).theme.declared.size(), 3u);
    const std::vector<ThemeEntry> list = list_themes(home);
    EXPECT_EQ(list.back().id, "ocean-pack/ocean");

    // The list is read once while nothing changes, and again when a manifest changes in place.
    forget_installed_plugins();
    host->calls = 0;
    installed_plugins(home);
    installed_plugins(home);
    EXPECT_EQ(host->calls, 1);
    fs::last_write_time(folder / "plugin.toml", fs::last_write_time(folder / "plugin.toml") + std::chrono::seconds(5));
    installed_plugins(home);
    EXPECT_EQ(host->calls, 2);
    EXPECT_TRUE(installed_plugins(std::nullopt)->empty());
}

TEST(BuiltInThemes, OpenCleanlyWithTheirTableColours) {
    const std::map<std::string, std::tuple<const char*, bool, const char*, const char*, const char*>> want = {
        {"nord", {"Nord", true, "#2e3440", "#d8dee9", "#88c0d0"}},
        {"dracula", {"Dracula", true, "#282a36", "#e6e6ee", "#bd93f9"}},
        {"catppuccin-mocha", {"Catppuccin Mocha", true, "#1e1e2e", "#bac2de", "#cba6f7"}},
        {"gruvbox-dark", {"Gruvbox Dark", true, "#282828", "#ebdbb2", "#fe8019"}},
        {"tokyo-night", {"Tokyo Night", true, "#1a1b26", "#a9b1d6", "#7aa2f7"}},
        {"catppuccin-latte", {"Catppuccin Latte", false, "#eff1f5", "#5c5f77", "#8839ef"}},
        {"solarized-light", {"Solarized Light", false, "#fdf6e3", "#657b83", "#268bd2"}},
        {"rose-pine-dawn", {"Ros\xc3\xa9 Pine Dawn", false, "#faf4ed", "#575279", "#907aa9"}},
        {"gruvbox-light", {"Gruvbox Light", false, "#fbf1c7", "#3c3836", "#af3a03"}},
        {"everforest-light", {"Everforest Light", false, "#fdf6e3", "#5c6a72", "#8da101"}},
    };
    // The theme list holds "dark", "light" and the ten built-ins, in table order.
    const std::vector<ThemeEntry> listed = list_themes(std::nullopt);
    ASSERT_EQ(listed.size(), 12u);
    for (std::size_t i = 2; i < listed.size(); ++i) EXPECT_TRUE(want.contains(listed[i].id)) << listed[i].id;
    for (const auto& [key, _] : want) {
        const std::string_view id = key;
        EXPECT_TRUE(is_builtin_theme_id(id));
        const auto& [name, dark, bg, text, accent] = want.at(std::string(id));
        const OpenedTheme t = read_theme_file(id, std::nullopt);
        EXPECT_FALSE(t.problem) << id << ": " << t.problem.value_or("");
        EXPECT_EQ(t.theme.name, name);
        EXPECT_EQ(t.theme.dark, dark) << id;
        EXPECT_EQ(t.theme.bg, hex(bg)) << id;
        EXPECT_EQ(t.theme.text, hex(text)) << id;
        EXPECT_EQ(t.theme.accent, hex(accent)) << id;
        EXPECT_EQ(t.theme.sidebar, t.theme.chrome) << id;
        EXPECT_EQ(t.theme.on_accent, t.theme.bg) << id;
        EXPECT_EQ(t.theme.shadow, dark ? midnight_theme().shadow : paper_theme().shadow);
    }
    EXPECT_TRUE(is_builtin_theme_id("dark"));
    EXPECT_FALSE(is_builtin_theme_id("Nord"));
    std::size_t licences = 0;
    for (const EmbeddedFile& f : embedded_theme_files()) {
        if (f.path.starts_with("licenses/")) {
            ++licences;
            EXPECT_NE(f.text.find("MIT License"), std::string_view::npos) << f.path;
        }
    }
    EXPECT_EQ(licences, 8u);
}

// Python's tomllib reads every built-in file and every written file, and each colour it reads
// parses to the colour the theme holds.
TEST_F(Home, PythonTomllibReadsTheSameColours) {
    if (std::system("python3 -c 'import tomllib' 2>/dev/null") != 0) TAVRIK_MISSING_TOOL("python3 with tomllib is missing");
    std::vector<std::pair<fs::path, Theme>> files;
    for (const EmbeddedFile& f : embedded_theme_files()) {
        if (!f.path.ends_with(".toml")) continue;
        put(fs::path("builtin") / f.path, f.text);
        files.emplace_back(home / "builtin" / f.path,
                           read_theme_file(std::string(f.path.substr(0, f.path.size() - 5)), std::nullopt).theme);
    }
    Theme t = midnight_theme();
    t.name = "Written \xe2\x98\x85 \"one\"";
    set_theme_color(t, "bg", hex("#fafafa"));
    set_theme_color(t, "selection", hex("#11223344"));
    t.extra["p/x"] = hex("#abcdef7f");
    set_surface_translucency(t.opacities, "code", 0.9f);
    ASSERT_TRUE(write_theme_file(t, t.name, home).ok());
    files.emplace_back(home / "themes" / "written-one.toml", t);
    files.emplace_back(home / "themes" / "midnight.toml", midnight_theme());
    ASSERT_TRUE(write_theme_file(midnight_theme(), "Midnight", home).ok());

    std::string cmd = "python3 '" + fs::absolute(TAVRIK_TEST_DATA "/theme_colors.py").string() + "'";
    for (const auto& [path, _] : files) cmd += " '" + path.string() + "'";
    const std::vector<std::string> lines = run_lines(cmd + " 2>&1");
    std::map<std::string, const Theme*> by_path;
    for (const auto& [path, theme] : files) by_path[path.string()] = &theme;
    std::size_t colours = 0;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string path, key, value;
        std::getline(in, path, '\t');
        std::getline(in, key, '\t');
        std::getline(in, value);
        ASSERT_TRUE(by_path.contains(path)) << line;
        const Theme& theme = *by_path[path];
        if (key == "=name") {
            EXPECT_EQ(value, theme.name) << path;
        } else if (key[0] == '~') {
            EXPECT_EQ(static_cast<float>(std::stod(value)), surface_translucency(theme.opacities, key.substr(1)));
        } else {
            ++colours;
            std::optional<Color> parsed = parse_hex_color(value);
            ASSERT_TRUE(parsed) << line;
            EXPECT_EQ(theme_color_by_key(theme, key), Color32::from_color(*parsed)) << line;
        }
    }
    EXPECT_GE(colours, 10u * 42u + 47u);
}

TEST(Contrast, RatiosAgreeWithCulori) {
    const fs::path modules = fs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
    if (std::system("node --version > /dev/null 2>&1") != 0 || !fs::exists(modules / "culori"))
        TAVRIK_MISSING_TOOL("node or npm culori is missing: run scripts/setup");
    std::vector<std::pair<std::string, std::string>> pairs = {{"#000000", "#000000"}, {"#777777", "#000000"},
                                                              {"#595959", "#3a3a3a"}, {"#ffffff", "#ffff00"}};
    for (const ThemeEntry& entry : list_themes(std::nullopt)) {
        const Theme t = read_theme_file(entry.id, std::nullopt).theme;
        pairs.emplace_back(theme_color_text(t.text), theme_color_text(t.bg));
    }
    const fs::path input = fs::temp_directory_path() / ("tavrik-wcag-" + std::to_string(::getpid()));
    {
        std::ofstream out(input);
        for (const auto& [fg, bg] : pairs) out << fg << ' ' << bg << '\n';
    }
    const std::vector<std::string> ratios =
        run_lines("node '" + fs::absolute(TAVRIK_TEST_DATA "/culori_oracle.cjs").string() + "' '" + modules.string() +
                  "' wcag < '" + input.string() + "'");
    fs::remove(input);
    ASSERT_EQ(ratios.size(), pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const double theirs = std::stod(ratios[i]);
        const std::string text = "[colors]\ntext = \"" + pairs[i].first + "\"\nbg = \"" + pairs[i].second + "\"\n";
        const OpenedTheme t = theme_from_text("c", text, std::nullopt);
        // Below 3 the problem text carries our ratio with one decimal.
        if (theirs < 2.95) {
            ASSERT_TRUE(t.problem) << pairs[i].first << " on " << pairs[i].second;
            char want[16];
            std::snprintf(want, sizeof want, "(%.1f:1;", theirs);
            EXPECT_NE(t.problem->find(want), std::string::npos) << *t.problem << " vs culori " << theirs;
        } else if (theirs > 3.05) {
            EXPECT_FALSE(t.problem) << pairs[i].first << " on " << pairs[i].second;
        }
    }
}

}  // namespace
}  // namespace tavrik
