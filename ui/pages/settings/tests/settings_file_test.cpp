#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "shared/tests/outside_tools.h"
#include "ui/pages/settings/number_settings.h"
#include "ui/pages/settings/setting_number.h"
#include "ui/pages/settings/settings_file.h"

namespace tavrik {
namespace {

using commands::KeyChord;
using commands::parse_chord;

std::string line_of(const std::string& text, std::string_view key) {
    std::size_t at = text.find("\n" + std::string(key) + "\t");
    if (at == std::string::npos) return {};
    std::size_t end = text.find('\n', at + 1);
    return text.substr(at + 1, end - at - 1);
}

std::vector<std::string> spec_names(const Settings& s) {
    std::vector<std::string> out;
    for (const PropertySpec& spec : s.suggested_properties) out.push_back(spec.name);
    return out;
}

TEST(SettingsRecord, Defaults) {
    Settings s = default_settings();
    EXPECT_EQ(s.greeting, "tavrik");
    EXPECT_EQ(s.mode, ThemeMode::System);
    EXPECT_EQ(s.log_detail, LogDetail::Info);
    EXPECT_EQ(s.formatting_bar, FormattingBar::Always);
    EXPECT_EQ(s.motion, MotionLevel::Brief);
    EXPECT_EQ(s.line_width, 740.0f);
    for (const auto& v : s.surfaces.values) EXPECT_FALSE(v);
    EXPECT_EQ(spec_names(s), (std::vector<std::string>{"title", "tags", "aliases", "color", "icon", "status",
                                                       "created", "updated"}));
}

TEST(SettingsRecord, SurfaceTranslucency) {
    SurfaceOpacity o;
    set_surface_translucency(o, "page", 1.7f);
    EXPECT_EQ(surface_translucency(o, "page"), 1.0f);
    set_surface_translucency(o, "page", 0.1f);
    EXPECT_EQ(surface_translucency(o, "page"), 0.3f);
    set_surface_translucency(o, "page", std::nanf(""));
    EXPECT_EQ(surface_translucency(o, "page"), std::nullopt);
    set_surface_translucency(o, "code", 0.5f);
    set_surface_translucency(o, "code", std::nullopt);
    EXPECT_EQ(surface_translucency(o, "code"), std::nullopt);
    SurfaceOpacity before = o;
    set_surface_translucency(o, "window", 0.5f);
    set_surface_translucency(o, "Page", 0.5f);
    EXPECT_EQ(o, before);
    EXPECT_EQ(surface_translucency(o, "window"), std::nullopt);
}

TEST(SettingsRecord, SurfaceOpacityFallsBackToThemeThenBuiltIn) {
    Settings s = default_settings();
    SurfaceOpacity theme;
    EXPECT_EQ(surface_opacity(s, "page", theme), 0.75f);
    EXPECT_EQ(surface_opacity(s, "cards", theme), 0.85f);
    set_surface_translucency(theme, "page", 0.5f);
    EXPECT_EQ(surface_opacity(s, "page", theme), 0.5f);
    set_surface_translucency(s.surfaces, "page", 0.95f);
    EXPECT_EQ(surface_opacity(s, "page", theme), 0.95f);
    EXPECT_EQ(surface_opacity(s, "window", theme), 0.85f);
}

TEST(SettingsRecord, ThemeForSideAndIconPacks) {
    Settings s = default_settings();
    set_theme_for_side(s, "nord", true);
    EXPECT_EQ(s.dark_theme, "nord");
    EXPECT_EQ(s.mode, ThemeMode::System);
    s.mode = ThemeMode::Light;
    set_theme_for_side(s, "dracula", true);
    EXPECT_EQ(s.dark_theme, "dracula");
    EXPECT_EQ(s.mode, ThemeMode::Dark);
    set_theme_for_side(s, "paper", false);
    EXPECT_EQ(s.light_theme, "paper");
    EXPECT_EQ(s.mode, ThemeMode::Light);

    std::vector<IconPackOption> packs = {{"builtin", "Built in"}, {"mine", "Mine"}};
    IconPackChoices c = icon_pack_choices(s, packs);
    EXPECT_EQ(c.labels, (std::vector<std::string>{"Built in", "Mine"}));
    EXPECT_EQ(c.chosen, 0u);
    s.icon_pack = "gone";
    EXPECT_EQ(icon_pack_choices(s, packs).chosen, std::nullopt);
}

TEST(SettingsRecord, EnumWordsAreCaseSensitiveAndTrimmed) {
    ThemeMode m = ThemeMode::System;
    read_enum_word(m, "Dark");
    EXPECT_EQ(m, ThemeMode::System);
    read_enum_word(m, " dark ");
    EXPECT_EQ(m, ThemeMode::Dark);
    FormattingBar bar = FormattingBar::Always;
    read_enum_word(bar, "while-idle");
    EXPECT_EQ(bar, FormattingBar::WhileIdle);
    EXPECT_EQ(enum_word(RendererChoice::OpenGl), "opengl");
}

TEST(SettingsNumbers, ShortestTextWithoutExponent) {
    struct Case {
        float value;
        std::string_view text;
    };
    for (const Case& c : std::initializer_list<Case>{{16.0f, "16"}, {0.25f, "0.25"}, {0.3f, "0.3"}, {740.0f, "740"},
                                                     {1e-7f, "0.0000001"}, {1e20f, "100000000000000000000"},
                                                     {-2.5f, "-2.5"}, {0.1f, "0.1"}}) {
        EXPECT_EQ(setting_number_text(c.value), c.text) << c.value;
        EXPECT_EQ(read_setting_number(c.text), c.value) << c.text;
    }
    struct Read {
        std::string_view text;
        std::optional<float> value;
    };
    for (const Read& r : std::initializer_list<Read>{{"+1.5", 1.5f}, {" 1", std::nullopt}, {"1 ", std::nullopt},
                                                     {"", std::nullopt}, {"abc", std::nullopt}, {"1e3", 1000.0f},
                                                     {"++1", std::nullopt}, {"+-1", std::nullopt}, {".5", 0.5f},
                                                     {"1,5", std::nullopt}}) {
        EXPECT_EQ(read_setting_number(r.text), r.value) << r.text;
    }
    EXPECT_TRUE(std::isinf(*read_setting_number("inf")));
    EXPECT_TRUE(std::isinf(*read_setting_number("1e40")));
    EXPECT_EQ(read_setting_number("1e-50"), 0.0f);
    EXPECT_EQ(read_setting_index("+3"), 3u);
    EXPECT_EQ(read_setting_index("-"), std::nullopt);
    EXPECT_EQ(read_setting_index("-1"), std::nullopt);
}

// Python writes each float with '%.{p}g' at the smallest precision that reads back to the
// same 32-bit float; our text must have the same value, read back exactly and have no exponent.
TEST(SettingsNumbers, ShortestDigitsMatchPython) {
    if (std::system("python3 -c '' 2>/dev/null") != 0) TAVRIK_MISSING_TOOL("python3 is not installed");
    std::mt19937 rng(7);
    std::vector<float> values = {16.0f, 0.25f, 0.3f, 1.0f / 3.0f, 740.0f, 1.1f, 123456.79f, 3.4e-5f};
    std::uniform_real_distribution<float> small(0.0f, 2.0f), big(0.0f, 5000.0f);
    for (int i = 0; i < 300; ++i) values.push_back(i % 2 ? small(rng) : big(rng));
    const std::string input = ::testing::TempDir() + "shortest_float_input.txt";
    {
        std::FILE* f = std::fopen(input.c_str(), "w");
        ASSERT_NE(f, nullptr);
        for (float v : values) {
            unsigned char b[4];
            std::memcpy(b, &v, 4);
            std::fprintf(f, "%02x%02x%02x%02x\n", b[0], b[1], b[2], b[3]);
        }
        std::fclose(f);
    }
    const std::string cmd = "python3 '" TAVRIK_TEST_DATA "/shortest_float.py' < '" + input + "'";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> theirs;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && line.back() == '\n') line.pop_back();
        theirs.push_back(line);
    }
    pclose(pipe);
    ASSERT_EQ(theirs.size(), values.size()) << "python3 oracle did not answer";
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string ours = setting_number_text(values[i]);
        EXPECT_EQ(read_setting_number(ours), values[i]) << ours;
        EXPECT_EQ(ours.find('e'), std::string::npos) << ours;
        EXPECT_EQ(static_cast<float>(std::stod(theirs[i])), values[i]) << theirs[i];
        // The same significant digits: python's shortest form read as a double equals ours.
        EXPECT_EQ(std::stod(ours), std::stod(theirs[i])) << ours << " vs " << theirs[i];
    }
}

TEST(SettingsFile, WrittenOrder) {
    Settings s = default_settings();
    s.open_with["pdf"] = "app";
    set_surface_translucency(s.surfaces, "sidebar", 0.5f);
    set_surface_translucency(s.surfaces, "page", 0.6f);
    s.settings_size = SettingsSize{900, 700};
    s.bindings["quick_open"] = *parse_chord("Cmd+Shift+O");
    s.bindings["note.move"] = std::nullopt;
    s.kept_lines = {"future\tvalue"};
    std::string text = settings_text(s);
    ASSERT_TRUE(text.starts_with("defaults\t3\nfont_size\t16\ntext_font\t\n"));
    ASSERT_TRUE(text.ends_with("\n"));
    std::vector<std::string> keys;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        keys.push_back(line.substr(0, line.find('\t')));
        at = end + 1;
    }
    ASSERT_EQ(keys.size(), 1u + 52u + 1u + 1u + 2u + 3u + 1u + 3u + 1u + 1u + 2u + 1u);
    EXPECT_EQ(keys[52], "update_channel");
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 53, keys.end()),
              (std::vector<std::string>{"open_with", "backdrop_opacity", "opacity_page", "opacity_sidebar",
                                        "sound_volume", "indent_width", "decode_threads", "suggested_properties",
                                        "daily_format", "weekly_format", "monthly_format", "pinned_panels",
                                        "settings_size", "bind", "bind", "future"}));
    EXPECT_EQ(line_of(text, "pinned_panels"), "pinned_panels\tproperties,links,outline,history");
    EXPECT_EQ(line_of(text, "settings_size"), "settings_size\t900x700");
    EXPECT_NE(text.find("\nbind\tnote.move\t\nbind\tquick_open\tCmd+Shift+O\nfuture\tvalue\n"), std::string::npos);
    EXPECT_EQ(line_of(text, "suggested_properties"),
              "suggested_properties\ttitle:text, tags:tags, aliases:list, color:color, icon:icon, status:text, "
              "created:created, updated:updated");
    EXPECT_EQ(line_of(text, "mode"), "mode\tsystem");
    EXPECT_EQ(line_of(text, "timestamp_format"), "timestamp_format\t%Y-%m-%dT%H:%M:%S%:z");
}

TEST(SettingsFile, ReadingValues) {
    struct Case {
        std::string_view name;
        std::string text;
        std::function<void(const Settings&)> check;
    };
    std::vector<Case> cases = {
        {"empty", "", [](const Settings& s) { EXPECT_EQ(s, default_settings()); }},
        {"big font", "font_size\t40\n", [](const Settings& s) { EXPECT_EQ(s.font_size, 24.0f); }},
        {"font abc", "font_size\tabc\n", [](const Settings& s) { EXPECT_EQ(s.font_size, 16.0f); }},
        {"font inf", "font_size\tinf\n", [](const Settings& s) { EXPECT_EQ(s.font_size, 16.0f); }},
        {"indent 2.4", "indent_width\t2.4\n", [](const Settings& s) { EXPECT_EQ(s.indent_width, 2.0f); }},
        {"indent 9", "indent_width\t9\n", [](const Settings& s) { EXPECT_EQ(s.indent_width, 4.0f); }},
        {"indent 0.5", "indent_width\t0.5\n", [](const Settings& s) { EXPECT_EQ(s.indent_width, 1.0f); }},
        {"threads 0", "decode_threads\t0\n", [](const Settings& s) { EXPECT_EQ(s.decode_threads, 1.0f); }},
        {"threads 2.5", "decode_threads\t2.5\n", [](const Settings& s) { EXPECT_EQ(s.decode_threads, 3.0f); }},
        {"volume", "sound_volume\t-1\n", [](const Settings& s) { EXPECT_EQ(s.sound_volume, 0.0f); }},
        {"backdrop", "backdrop_opacity\t0\n", [](const Settings& s) { EXPECT_EQ(s.backdrop_opacity, 0.3f); }},
        {"scroll", "scroll_speed\t0.1\r\n", [](const Settings& s) { EXPECT_EQ(s.scroll_speed, 0.25f); }},
        {"switch spaces", "live_preview\t  false  \n", [](const Settings& s) { EXPECT_FALSE(s.live_preview); }},
        {"switch False", "live_preview\tFalse\n", [](const Settings& s) { EXPECT_TRUE(s.live_preview); }},
        {"text keeps spaces", "text_font\t  Inter\n", [](const Settings& s) { EXPECT_EQ(s.text_font, "  Inter"); }},
        {"text empty", "greeting\t\n", [](const Settings& s) { EXPECT_EQ(s.greeting, ""); }},
        {"blank pattern", "weekly_format\t   \n", [](const Settings& s) { EXPECT_EQ(s.weekly_format, "GGGG-[W]WW"); }},
        {"pattern", "monthly_format\tYYYY/MM\n", [](const Settings& s) { EXPECT_EQ(s.monthly_format, "YYYY/MM"); }},
        {"carriage returns", "greeting\thi\r\r\n", [](const Settings& s) { EXPECT_EQ(s.greeting, "hi"); }},
        {"third field ignored", "greeting\thi\tthere\n", [](const Settings& s) { EXPECT_EQ(s.greeting, "hi"); }},
        {"last wins", "greeting\ta\ngreeting\tb\n", [](const Settings& s) { EXPECT_EQ(s.greeting, "b"); }},
        {"opacity", "opacity_sidebar\t0.1\n",
         [](const Settings& s) { EXPECT_EQ(surface_translucency(s.surfaces, "sidebar"), 0.3f); }},
        {"opacity cleared", "opacity_sidebar\t0.5\nopacity_sidebar\tx\n",
         [](const Settings& s) { EXPECT_EQ(surface_translucency(s.surfaces, "sidebar"), std::nullopt); }},
        {"opacity unknown surface", "opacity_window\t0.5\n",
         [](const Settings& s) { EXPECT_EQ(s.kept_lines, std::vector<std::string>{"opacity_window\t0.5"}); }},
        {"window_opacity", "window_opacity\t0.4\n",
         [](const Settings& s) { EXPECT_EQ(surface_translucency(s.surfaces, "page"), 0.4f); }},
        {"size spaced", "settings_size\t900 x 700\n",
         [](const Settings& s) { EXPECT_EQ(s.settings_size, (SettingsSize{900, 700})); }},
        {"size zero", "settings_size\t900x700\nsettings_size\t900x0\n",
         [](const Settings& s) { EXPECT_EQ(s.settings_size, std::nullopt); }},
        {"daily_pattern", "daily_pattern\tYYYY/MM-DD\n",
         [](const Settings& s) {
             EXPECT_EQ(s.daily_format, "YYYY/MM-DD");
             EXPECT_EQ(s.daily_folder, "");
         }},
        {"daily_pattern blank", "daily_format\tDD\ndaily_pattern\t \n",
         [](const Settings& s) { EXPECT_EQ(s.daily_format, "DD"); }},
        {"plugin dropped", "plugin\tx\n", [](const Settings& s) { EXPECT_TRUE(s.kept_lines.empty()); }},
        {"bad known value dropped", "mode\tDark\n", [](const Settings& s) {
             EXPECT_EQ(s.mode, ThemeMode::System);
             EXPECT_TRUE(s.kept_lines.empty());
         }},
        {"no tab lost", "greeting hi\n", [](const Settings& s) { EXPECT_EQ(s, default_settings()); }},
        {"unknown kept once", "zoom\t1\nzoom\t2\nother\tx\ty\n", [](const Settings& s) {
             EXPECT_EQ(s.kept_lines, (std::vector<std::string>{"zoom\t1", "other\tx\ty"}));
         }},
        {"open_with", "open_with\tpdf\tapp\nopen_with\tpdf\tviewer\nopen_with\tzip\nopen_with\t\tapp\n",
         [](const Settings& s) {
             EXPECT_EQ(s.open_with.size(), 1u);
             EXPECT_EQ(s.open_with.at("pdf"), "viewer");
         }},
        {"bind", "bind\tquick_open\tCmd+K\nbind\tnote.move\t\nbind\tsave\tNope+Q\nbind\tx\n",
         [](const Settings& s) {
             EXPECT_EQ(s.bindings.size(), 3u);
             EXPECT_EQ(s.bindings.at("quick_open"), parse_chord("Cmd+K"));
             EXPECT_EQ(s.bindings.at("note.move"), std::nullopt);
             EXPECT_EQ(s.bindings.at("x"), std::nullopt);
         }},
        {"pinned", "pinned_panels\tlinks, outline\n",
         [](const Settings& s) { EXPECT_EQ(s.pinned_panels, (std::vector<std::string>{"links", " outline"})); }},
        {"generation 2 adds icon after color", "defaults\t2\nsuggested_properties\ttitle:text, color:color, status\n",
         [](const Settings& s) {
             EXPECT_EQ(spec_names(s), (std::vector<std::string>{"title", "color", "icon", "status"}));
         }},
        {"generation 1 adds title and icon", "suggested_properties\ttags:tags\n",
         [](const Settings& s) { EXPECT_EQ(spec_names(s), (std::vector<std::string>{"title", "tags", "icon"})); }},
        {"generation 3 adds nothing", "defaults\t+3\nsuggested_properties\ttags:tags\n",
         [](const Settings& s) { EXPECT_EQ(spec_names(s), (std::vector<std::string>{"tags"})); }},
        {"generation unreadable", "defaults\t3x\nsuggested_properties\t\n",
         [](const Settings& s) { EXPECT_EQ(spec_names(s), (std::vector<std::string>{"title", "icon"})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(parse_settings(c.text));
    }
}

// Every number setting is read within its row's range: the file's key is the row's, a value
// past either end comes to that end (or, for a row that refuses it, leaves the default), and
// the file writes the key back.
TEST(SettingsFile, NumbersKeepToTheirRows) {
    const Settings defaults = default_settings();
    const std::string written = settings_text(defaults);
    for (const NumberSettingRow& row : number_settings()) {
        SCOPED_TRACE(std::string(row.key));
        const float fallback = defaults.*row.field;
        EXPECT_GE(fallback, row.low);
        EXPECT_LE(fallback, row.high);
        EXPECT_FALSE(line_of("\n" + written, row.key).empty());
        const auto read = [&](float value) {
            return parse_settings(std::string(row.key) + "\t" + setting_number_text(value) + "\n").*row.field;
        };
        EXPECT_EQ(read(row.low - 100.0f), row.refuse_outside ? fallback : row.low);
        EXPECT_EQ(read(row.high + 100.0f), row.refuse_outside ? fallback : row.high);
        EXPECT_EQ(read(row.low), row.low);
        EXPECT_EQ(read(row.high), row.high);
        EXPECT_EQ(&number_row_of(row.field), &row);
        EXPECT_GT(row.step, 0.0f);
        EXPECT_LE(row.step, row.high - row.low);
    }
}

TEST(SettingsFile, FlatteningAndKeptLinesRoundTrip) {
    Settings s = default_settings();
    s.greeting = "two\tparts\nand a line";
    std::string text = settings_text(s);
    EXPECT_EQ(line_of(text, "greeting"), "greeting\ttwo parts and a line");
    Settings back = parse_settings("zoom\t1\nzoom\t2\n");
    std::string written = settings_text(back);
    EXPECT_TRUE(written.ends_with("\nzoom\t1\n"));
    EXPECT_EQ(written.find("zoom\t2"), std::string::npos);
    Settings unbound = parse_settings("bind\tnote.move\t\n");
    EXPECT_NE(settings_text(unbound).find("\nbind\tnote.move\t\n"), std::string::npos);
    // A kept line loses its trailing CRs once, so writing it again gives the same bytes.
    const std::string kept = settings_text(parse_settings("\r\t\r\r"));
    EXPECT_EQ(settings_text(parse_settings(kept)), kept);
    const std::string blank_daily = settings_text(parse_settings("daily_pattern\t\n"));
    EXPECT_EQ(settings_text(parse_settings(blank_daily)), blank_daily);
}

// Random settings within the record's invariants: written, read and written again, the bytes
// are the same.
TEST(SettingsFile, RandomRoundTripIsByteStable) {
    std::mt19937 rng(25);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto word = [&]() {
        static const std::vector<std::string> words = {"a", "Notes", " spaced ", "é", "x=y", "tab\there", "semi;",
                                                       "日本", "", "line\nbreak", "100%"};
        return words[pick(static_cast<int>(words.size()))];
    };
    auto number = [&](float lo, float hi) {
        return lo + (hi - lo) * std::uniform_real_distribution<float>(0, 1)(rng);
    };
    const std::vector<std::string> chords = {"Cmd+K", "Alt+Shift+Down", "F5", "Shift+Escape", "Cmd+Alt+Slash"};
    for (int round = 0; round < 300; ++round) {
        Settings s = default_settings();
        s.text_font = word();
        s.greeting = word();
        s.backdrop = word();
        s.update_channel = word();
        s.daily_format = "YYYY" + word();
        s.font_size = number(12, 24);
        s.line_width = number(520, 1200);
        s.scroll_speed = number(0.25f, 3);
        s.backdrop_opacity = number(0.3f, 1);
        s.sound_volume = number(0, 1);
        s.indent_width = static_cast<float>(1 + pick(8));
        s.decode_threads = static_cast<float>(1 + pick(8));
        s.developer = pick(2);
        s.minimap = pick(2);
        s.mode = static_cast<ThemeMode>(pick(3));
        s.log_detail = static_cast<LogDetail>(pick(4));
        s.renderer = static_cast<RendererChoice>(pick(3));
        if (pick(2)) set_surface_translucency(s.surfaces, kSurfaceNames[pick(7)], number(0.3f, 1));
        if (pick(2)) s.settings_size = SettingsSize{number(1, 3000), number(1, 3000)};
        for (int i = pick(3); i > 0; --i) s.open_with[word() + "k"] = word() + "t";
        for (int i = pick(4); i > 0; --i) {
            s.bindings["cmd." + std::to_string(pick(9))] =
                pick(3) ? parse_chord(chords[pick(static_cast<int>(chords.size()))]) : std::nullopt;
        }
        s.pinned_panels = {"links", word() + "p"};
        if (pick(2)) s.kept_lines.push_back("unknown_" + std::to_string(round) + "\tvalue");
        std::string first = settings_text(s);
        std::string second = settings_text(parse_settings(first));
        ASSERT_EQ(first, second) << "round " << round;
    }
}

}  // namespace
}  // namespace tavrik
