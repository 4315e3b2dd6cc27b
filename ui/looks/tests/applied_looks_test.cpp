#include <gtest/gtest.h>

#include <imgui.h>

#include <filesystem>
#include <set>

#include "ui/looks/applied_looks.h"
#include "ui/views/images/file_previews.h"
#include "ui/views/images/image_store.h"

namespace tavrik {
namespace {
namespace fs = std::filesystem;

// A store holding four decoded pictures; their keys, as a set.
struct CountingCache {
    ImageStore store;
    CountingCache() {
        for (const char* key : {"a/board.canvas", "b/sketch.excalidraw", "c/photo.png", "Note.md"})
            store.pictures[key].kind = PictureEntry::Kind::Ready;
    }
    std::set<std::string> paths() const {
        std::set<std::string> out;
        for (const auto& [key, entry] : store.pictures) out.insert(key);
        return out;
    }
};

class LooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_window_made_see_through(false);
        // Start every test from a dark theme applied.
        apply_theme_to_context(looks, style, settings, midnight_theme());
    }
    void TearDown() override { set_window_made_see_through(false); }
    Looks looks;
    ImGuiStyle style;
    Settings settings = default_settings();
};

TEST_F(LooksTest, WithoutBackdropOrSeeThroughWindowTheThemeIsUntouched) {
    Theme t = paper_theme();
    set_surface_translucency(t.opacities, "cards", 0.5f);
    apply_theme_to_context(looks, style, settings, t);
    EXPECT_FALSE(looks.see_through.in_use);
    EXPECT_FALSE(looks.theme.see_through.set);
    EXPECT_EQ(looks.theme.raised, paper_theme().raised);
}

TEST_F(LooksTest, BackdropTakesSettingsThenThemeThenDefaultsToTwoDecimals) {
    looks.backdrop_drawn = true;
    Theme t = midnight_theme();
    set_surface_translucency(t.opacities, "code", 0.934f);
    apply_theme_to_context(looks, style, settings, t);
    EXPECT_EQ(looks.see_through, (SeeThroughLooks{true, 0.85f, 0.85f, 0.93f}));
    EXPECT_TRUE(looks.theme.see_through.set);
    EXPECT_EQ(looks.theme.raised, midnight_theme().raised.scaled(0.85f));
    EXPECT_EQ(theme_color_by_key(looks.theme, "raised"), midnight_theme().raised);

    set_surface_translucency(settings.surfaces, "cards", 0.5f);
    set_surface_translucency(t.opacities, "cards", 0.7f);
    apply_theme_to_context(looks, style, settings, t);
    EXPECT_EQ(looks.see_through.cards, 0.5f);
    set_window_made_see_through(true);
    looks.backdrop_drawn = false;
    EXPECT_TRUE(see_through_for(looks, settings, t).in_use);
}

TEST_F(LooksTest, TurningTheModeDropsBoardAndDrawingPicturesOnly) {
    CountingCache cache;
    apply_theme_to_context(looks, style, settings, read_theme_file("nord", std::nullopt).theme, &cache.store);
    EXPECT_EQ(cache.paths().size(), 4u);  // dark after dark
    EXPECT_TRUE(previews_dark());
    const Theme previous = apply_theme_to_context(looks, style, settings, paper_theme(), &cache.store);
    EXPECT_EQ(cache.paths(), (std::set<std::string>{"c/photo.png", "Note.md"}));
    EXPECT_FALSE(previews_dark());
    EXPECT_EQ(previous.name, "Nord");
    EXPECT_EQ(looks.theme.name, "Paper");
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]), paper_theme().text.to_imgui());
}

TEST_F(LooksTest, ReloadListsBuiltInsWithoutAHome) {
    reload_looks(looks, std::nullopt);
    ASSERT_EQ(looks.themes.size(), 12u);
    EXPECT_EQ(looks.themes[0].name, "Midnight");
    ASSERT_EQ(looks.icon_packs.size(), 1u);
    EXPECT_EQ(looks.icon_packs[0].name, "builtin");
}

TEST(ChosenTheme, ModePicksTheSide) {
    Settings s = default_settings();
    s.dark_theme = "nord";
    s.light_theme = "solarized-light";
    s.mode = ThemeMode::System;
    EXPECT_EQ(chosen_theme_id(s, true), "nord");
    EXPECT_EQ(chosen_theme_id(s, false), "solarized-light");
    s.mode = ThemeMode::Light;
    EXPECT_EQ(chosen_theme_id(s, true), "solarized-light");
    s.mode = ThemeMode::Dark;
    EXPECT_EQ(chosen_theme_id(s, false), "nord");
}

}  // namespace
}  // namespace tavrik
