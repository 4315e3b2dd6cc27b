#include <gtest/gtest.h>

#include <imgui.h>

#include <set>
#include <string>

#include "shared/color.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/theme/tests/hex_colour.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/theme/theme_visuals.h"

namespace tavrik {
namespace {

TEST(ColorKeyTable, FiftySixKeysInTableOrderWithFollowersNamingTheirLeaders) {
    auto table = color_key_table();
    ASSERT_EQ(table.size(), 56u);
    EXPECT_EQ(table.front().name, "callout_note");
    EXPECT_EQ(table[21].name, "bg");
    EXPECT_EQ(table.back().name, "lightbox_button");
    std::set<std::string_view> names;
    for (const ColorKeyInfo& info : table) names.insert(info.name);
    EXPECT_EQ(names.size(), 56u);
    ASSERT_EQ(follow_table().size(), 9u);
    for (const FollowPair& pair : follow_table())
        EXPECT_EQ(color_key_info(pair.follower).follows, pair.leader) << color_key_info(pair.follower).name;
    // Every key reaches its own member.
    Theme t;
    for (const ColorKeyInfo& info : table) key_color(t, info.key) = Color32::rgb(static_cast<std::uint8_t>(info.key), 1, 2);
    for (const ColorKeyInfo& info : table) EXPECT_EQ(key_color(t, info.key).r, static_cast<std::uint8_t>(info.key));
    EXPECT_EQ(t.bg.r, static_cast<std::uint8_t>(ColorKey::bg));
    EXPECT_EQ(t.lightbox_button.r, 55);
}

TEST(BaseThemes, ValuesParseToTheStoredColoursAndWashesAreTheAccentWithAlpha) {
    const Theme m = midnight_theme();
    const Theme p = paper_theme();
    EXPECT_EQ(m.name, "Midnight");
    EXPECT_TRUE(m.dark);
    EXPECT_EQ(p.name, "Paper");
    EXPECT_FALSE(p.dark);
    EXPECT_EQ(m.bg, Color32::rgb(0x19, 0x19, 0x1d));
    EXPECT_EQ(p.raised, Color32::rgb(255, 255, 255));
    EXPECT_EQ(m.accent_soft, Color32::from_straight(0xa7, 0x8b, 0xfa, 0x22));
    EXPECT_EQ(m.accent_soft, (Color32{22, 19, 33, 34}));
    EXPECT_EQ(p.selection, Color32::from_straight(0x74, 0x57, 0xf0, 0x33));
    EXPECT_EQ(p.tag_bg, Color32::from_straight(0x74, 0x57, 0xf0, 0x18));
    for (const ColorKeyInfo& info : color_key_table()) {
        EXPECT_EQ(key_color(m, info.key), hex(info.midnight)) << info.name;
        EXPECT_EQ(key_color(p, info.key), hex(info.paper)) << info.name;
    }
    EXPECT_TRUE(m.extra.empty());
    EXPECT_TRUE(m.declared.empty());
    EXPECT_FALSE(m.see_through.set);
    for (const auto& v : m.opacities.values) EXPECT_FALSE(v);
    // Colour words are the dark theme's callout colours.
    EXPECT_EQ(*color_from_name("red"), m.callout_failure);
    EXPECT_EQ(*color_from_name("blue"), m.callout_note);
    EXPECT_EQ(*color_from_name("gray"), m.callout_quote);
}

TEST(ThemeColorByKey, StandardExtraAndSeeThroughCopies) {
    Theme t = midnight_theme();
    EXPECT_EQ(theme_color_by_key(t, "sidebar"), hex("#121215"));
    t.sidebar = hex("#334455");
    EXPECT_EQ(theme_color_by_key(t, "sidebar"), hex("#334455"));
    EXPECT_FALSE(theme_color_by_key(t, "Sidebar"));
    EXPECT_FALSE(theme_color_by_key(t, "nope"));
    t.extra["tasks/due"] = hex("#ff0000");
    EXPECT_EQ(theme_color_by_key(t, "tasks/due"), hex("#ff0000"));
}

TEST(ThemeColorByKey, DeclaredColoursTakeTheirModeValueThenWhatTheyFollowThenTheOther) {
    Theme t = midnight_theme();
    t.declared = {
        {"p/both", "Both", "P", std::nullopt, hex("#111111"), hex("#eeeeee")},
        {"p/light_only", "L", "P", std::nullopt, std::nullopt, hex("#eeeeee")},
        {"p/follows", "F", "P", std::string("accent"), std::nullopt, hex("#222222")},
        {"p/a", "A", "P", std::string("p/b"), std::nullopt, std::nullopt},
        {"p/b", "B", "P", std::string("p/a"), std::nullopt, std::nullopt},
    };
    EXPECT_EQ(theme_color_by_key(t, "p/both"), hex("#111111"));
    EXPECT_EQ(theme_color_by_key(t, "p/light_only"), hex("#eeeeee"));
    EXPECT_EQ(theme_color_by_key(t, "p/follows"), t.accent);
    // A cycle ends after depth 4 with nothing.
    EXPECT_FALSE(theme_color_by_key(t, "p/a"));
    t.dark = false;
    EXPECT_EQ(theme_color_by_key(t, "p/both"), hex("#eeeeee"));
    EXPECT_EQ(theme_color_by_key(t, "p/follows"), hex("#222222"));
    // An extra colour of the same name wins over the declared one.
    t.extra["p/both"] = hex("#123456");
    EXPECT_EQ(theme_color_by_key(t, "p/both"), hex("#123456"));
}

TEST(SetThemeColor, CarriesOnToFollowersThatShowedTheOldValue) {
    const Color32 c = hex("#336699");
    {
        Theme t = midnight_theme();
        EXPECT_TRUE(set_theme_color(t, "chrome", c));
        EXPECT_EQ(t.chrome, c);
        EXPECT_EQ(t.sidebar, c);
        EXPECT_EQ(t.tab_bar, c);
        EXPECT_EQ(t.status_bar, c);
    }
    {
        Theme t = midnight_theme();
        set_theme_color(t, "tab_bar", hex("#010203"));
        set_theme_color(t, "chrome", c);
        EXPECT_EQ(t.sidebar, c);
        EXPECT_EQ(t.tab_bar, hex("#010203"));
    }
    {
        Theme t = midnight_theme();
        set_theme_color(t, "callout_success", c);
        EXPECT_EQ(t.success, c);
        EXPECT_EQ(t.added, c);
        set_theme_color(t, "danger", c);
        EXPECT_EQ(t.removed, c);
        set_theme_color(t, "text", c);
        EXPECT_EQ(t.math, c);
    }
    {
        Theme t = midnight_theme();
        EXPECT_TRUE(set_theme_color(t, "bg", Color32::rgb(255, 255, 255)));
        EXPECT_FALSE(t.dark);
        EXPECT_EQ(t.on_accent, Color32::rgb(255, 255, 255));
        set_theme_color(t, "bg", Color32::rgb(128, 128, 127));
        EXPECT_TRUE(t.dark);  // 383
        set_theme_color(t, "bg", Color32::rgb(128, 128, 128));
        EXPECT_FALSE(t.dark);  // 384
    }
}

TEST(SetThemeColor, UnknownNamesChangeNothingDeclaredOnesBecomeExtras) {
    Theme t = midnight_theme();
    t.declared = {{"p/due", "Due", "P", std::nullopt, std::nullopt, std::nullopt}};
    const Theme before = t;
    EXPECT_FALSE(set_theme_color(t, "not_a_key", hex("#ffffff")));
    EXPECT_EQ(t.extra.size(), before.extra.size());
    EXPECT_EQ(t.bg, before.bg);
    t.dark = true;
    EXPECT_TRUE(set_theme_color(t, "p/due", Color32::rgb(255, 255, 255)));
    EXPECT_EQ(theme_color_by_key(t, "p/due"), Color32::rgb(255, 255, 255));
    EXPECT_TRUE(t.dark);  // not recomputed for a declared colour
}

TEST(SetThemeColor, SeeThroughKeepsTheSolidCopyAndScalesTheThemesOwn) {
    Theme t = midnight_theme();
    t.see_through = {true, t.raised, t.hover, t.code_bg, 0.85f, 0.85f, 0.9f};
    set_theme_color(t, "raised", Color32::rgb(255, 255, 255));
    EXPECT_EQ(t.see_through.raised, Color32::rgb(255, 255, 255));
    EXPECT_EQ(t.raised, (Color32{217, 217, 217, 217}));
    EXPECT_EQ(theme_color_by_key(t, "raised"), Color32::rgb(255, 255, 255));
}

TEST(DeriveEditorColors, MidnightWashIsFortyEightFortyThreeSixtyFour) {
    const EditorColors b = derive_editor_colors(midnight_theme());
    EXPECT_TRUE(b.dark);
    EXPECT_EQ(b.page, (Rgb8{25, 25, 29}));
    EXPECT_EQ(b.accent, (Rgb8{167, 139, 250}));
    EXPECT_EQ(b.note, (Rgb8{48, 43, 64}));
    EXPECT_EQ(b.math, (Rgb8{0xdc, 0xdc, 0xe2}));
    const EditorColors l = derive_editor_colors(paper_theme());
    EXPECT_FALSE(l.dark);
    EXPECT_EQ(l.node, (Rgb8{255, 255, 255}));
}

TEST(ApplyThemeVisuals, ThemeColoursAndShapesReachTheStyle) {
    ImGuiStyle style;
    const Theme m = midnight_theme();
    apply_theme_visuals(m, style);
    auto u32 = [](const ImVec4& v) { return ImGui::ColorConvertFloat4ToU32(v); };
    EXPECT_EQ(u32(style.Colors[ImGuiCol_Text]), m.text.to_imgui());
    EXPECT_EQ(u32(style.Colors[ImGuiCol_WindowBg]), m.raised.to_imgui());
    EXPECT_EQ(u32(style.Colors[ImGuiCol_Border]), m.border.to_imgui());
    EXPECT_EQ(u32(style.Colors[ImGuiCol_ButtonHovered]), m.active.to_imgui());
    EXPECT_EQ(style.Colors[ImGuiCol_Button].w, 0.0f);
    EXPECT_EQ(style.WindowRounding, 9.0f);
    EXPECT_EQ(style.FrameRounding, 6.0f);
    EXPECT_EQ(style.ItemSpacing.x, 6.0f);
    // A see-through raised fill is made opaque for windows.
    Theme see = paper_theme();
    see.raised = Color32::rgb(200, 100, 50).scaled(0.5f);
    apply_theme_visuals(see, style);
    EXPECT_EQ(style.Colors[ImGuiCol_WindowBg].w, 1.0f);
    EXPECT_EQ(opaque_fill(Color32{10, 20, 30, 0}), Color32::rgb(10, 20, 30));
    EXPECT_EQ(opaque_fill(Color32{100, 50, 25, 128}), Color32::rgb(199, 100, 50));
}

struct HexCase {
    const char* text;
    std::optional<Color32> want;
};

TEST(ParseHexColor, Table) {
    const HexCase cases[] = {
        {"#a78bfa22", Color32{22, 19, 33, 34}},
        {"0xa78bfa22", Color32{22, 19, 33, 34}},
        {" #A78BFA22 ", Color32{22, 19, 33, 34}},
        {"#abc", Color32::rgb(0xaa, 0xbb, 0xcc)},
        {"#abcd", Color32::from_straight(0xaa, 0xbb, 0xcc, 0xdd)},
        {"0Xff0000", Color32::rgb(255, 0, 0)},
        {"#00000000", Color32{0, 0, 0, 0}},
        {"#ffffff00", Color32{0, 0, 0, 0}},
        {"#ff000", std::nullopt},
        {"#ff00000", std::nullopt},
        {"#gggggg", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"#0xffffff", std::nullopt},
        {"red", std::nullopt},
        {"##fff", std::nullopt},
    };
    for (const HexCase& c : cases) {
        std::optional<Color> straight = parse_hex_color(c.text);
        std::optional<Color32> got;
        if (straight) got = Color32::from_color(*straight);
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(ParseHexColor, PremultiplyRoundsToNearestAndWritingReadsBack) {
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            const int t = c * a + 128;
            const auto want = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
            const Color32 got = Color32::from_straight(static_cast<std::uint8_t>(c), 0, 0, static_cast<std::uint8_t>(a));
            ASSERT_EQ(got.r, a == 0 ? 0 : want) << c << " " << a;
            // Written back as text (unmultiplied) and read again gives the stored colour.
            const Color32 back = Color32::from_color(*parse_hex_color(format_color(got.to_straight())));
            ASSERT_EQ(back, got) << c << " " << a;
        }
    }
}

TEST(ColorWords, WordsTrimAndIgnoreCase) {
    EXPECT_EQ(color_from_name("Grey"), color_from_name("gray"));
    EXPECT_EQ(color_from_name(" teal "), Color32::rgb(0x56, 0xc7, 0xc0));
    EXPECT_EQ(color_from_name("PURPLE"), Color32::rgb(0xa7, 0x8b, 0xfa));
    EXPECT_EQ(color_from_name("pink"), Color32::rgb(0xf0, 0x7f, 0xb8));
    EXPECT_FALSE(color_from_name("gray1"));
    EXPECT_FALSE(color_from_name("light blue"));
    EXPECT_FALSE(color_from_name_or_hex("gray1"));
    EXPECT_FALSE(color_from_name_or_hex("light blue"));
    EXPECT_EQ(color_from_name_or_hex("red"), Color32::rgb(0xef, 0x6b, 0x6b));
    EXPECT_EQ(color_from_name_or_hex("#ff0000"), Color32::rgb(255, 0, 0));
}

}  // namespace
}  // namespace tavrik
