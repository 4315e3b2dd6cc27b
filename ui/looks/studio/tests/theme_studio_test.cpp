// Frames of the theme studio in the headless harness: what it shows for the context it is
// handed, and the actions its buttons and cells ask for.

#include <gtest/gtest.h>

#include <set>

#include "ui/kit/harness/harness.h"
#include "ui/looks/icons/icon_pack_folders.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/looks/studio/theme_studio.h"

namespace tavrik {
namespace {

template <typename A>
std::vector<A> all_of(const std::vector<SettingsAction>& actions) {
    std::vector<A> out;
    for (const SettingsAction& a : actions)
        if (const A* x = std::get_if<A>(&a)) out.push_back(*x);
    return out;
}

struct Studio : ::testing::Test {
    Harness h{HarnessOptions{.screen_size = {900, 6000}}};
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    Theme theme = midnight_theme();
    FontFace face = default_ui_face();
    bool unsaved = false;
    std::vector<IconPackOption> packs = {{"builtin", "tavrik"}, {"mine", "Mine"}};
    std::unique_ptr<SettingsPage> page = make_studio_page();

    void SetUp() override { h.gui().log_painted_text = true; }
    std::function<void()> body() {
        return [this] {
            PageContext context{settings, actions, theme, face};
            context.theme_unsaved = unsaved;
            context.icon_packs = packs;
            page->ui(context);
        };
    }
    void frame() { h.frame(body()); }
    bool shows(std::string_view text) const { return h.painted_rect(text).has_value(); }
    bool shows_part(std::string_view text) const {
        for (const PaintedText& t : h.painted_text())
            if (t.text.find(text) != std::string::npos) return true;
        return false;
    }
    void click_text(std::string_view text) {
        frame();
        std::optional<ImRect> r = h.painted_rect(text);
        ASSERT_TRUE(r) << text;
        h.click(r->GetCenter(), body());
    }
};

TEST(ColorKeySections, NameEveryKeyOnceInFiveSections) {
    std::set<std::string_view> seen;
    std::vector<std::string_view> headings;
    std::size_t rows = 0;
    for (const ColorKeySection& s : color_key_sections()) {
        headings.push_back(s.heading);
        for (const ColorKeyRow& r : s.rows) {
            seen.insert(r.key);
            ++rows;
            EXPECT_TRUE(color_key_by_name(r.key)) << r.key;
        }
    }
    EXPECT_EQ(headings, (std::vector<std::string_view>{"SURFACES", "TEXT", "ACCENTS", "CODE BLOCKS", "CALLOUTS"}));
    EXPECT_EQ(rows, 56u);
    EXPECT_EQ(seen.size(), 56u);
    EXPECT_EQ(color_key_sections()[0].rows[9].key, "shadow");
    EXPECT_EQ(color_key_sections()[2].rows[7].description, "Behind code");
}

TEST(StudioHints, FollowTheNameAndThePack) {
    EXPECT_EQ(studio_colors_hint(false, "My Theme"),
              "Colors change across the app as you edit them. Saving writes themes/my-theme.toml and picks it.");
    EXPECT_EQ(studio_colors_hint(true, "Nord"),
              "Unsaved. The whole app shows these colors until you save them to themes/nord-custom.toml or revert.");
    EXPECT_EQ(studio_icons_hint(false, 0),
              "The built-in icons. Pick one to replace it, and tavrik starts a pack of your own for it.");
    EXPECT_EQ(studio_icons_hint(true, 3).rfind("3 of 109 replaced. Pick an icon", 0), 0u);
    EXPECT_FALSE(is_valid_pack_name("builtin"));
    EXPECT_FALSE(is_valid_pack_name("plugin/pack"));
    EXPECT_TRUE(is_valid_pack_name("mine"));
}

TEST_F(Studio, ColorsTabShowsThePreviewTheRowsAndSaves) {
    frame();
    EXPECT_TRUE(shows("Weekend at the lake"));
    EXPECT_TRUE(shows("SURFACES"));
    EXPECT_TRUE(shows("CALLOUTS"));
    EXPECT_TRUE(shows("lightbox_button"));
    EXPECT_TRUE(shows("The image viewer's round buttons"));
    EXPECT_TRUE(shows("Save theme"));
    EXPECT_FALSE(shows("Revert"));
    EXPECT_TRUE(shows_part("Saving writes themes/midnight.toml and picks it."));
    click_text("Save theme");
    const auto saves = all_of<settings_action::SaveTheme>(actions);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].name, "Midnight");
    actions.clear();

    unsaved = true;
    frame();
    EXPECT_TRUE(shows("Revert"));
    EXPECT_TRUE(shows_part("Unsaved. The whole app shows these colors"));
    click_text("Revert");
    EXPECT_EQ(all_of<settings_action::RevertTheme>(actions).size(), 1u);
}

TEST_F(Studio, DeclaredColoursFollowTheTableUnderTheirPlugin) {
    theme.declared = {{"tasks/due", "Due dates", "Tasks", std::nullopt, Color32::rgb(1, 2, 3), std::nullopt},
                      {"tasks/none", "No value", "Tasks", std::nullopt, std::nullopt, std::nullopt}};
    frame();
    EXPECT_TRUE(shows("TASKS"));
    EXPECT_TRUE(shows("Due dates"));
    EXPECT_FALSE(shows("No value"));  // no colour, no row
}

TEST_F(Studio, IconsTabPicksAndClearsAnIcon) {
    click_text("Icons");
    frame();
    EXPECT_TRUE(shows("The built-in icons. Pick one to replace it, and tavrik starts a pack of your own for it."));
    EXPECT_FALSE(shows("Reload"));
    EXPECT_TRUE(shows("Pick an icon"));
    const std::string name(icon_name(ALL_ICONS[5]));
    click_text(name);
    frame();
    EXPECT_FALSE(shows("Pick an icon"));
    EXPECT_TRUE(shows(name + ".svg or " + name + ".png"));
    EXPECT_TRUE(shows("Built in"));
    click_text("Replace\xe2\x80\xa6");
    ASSERT_EQ(all_of<settings_action::PickIcon>(actions).size(), 1u);
    EXPECT_EQ(all_of<settings_action::PickIcon>(actions)[0].icon, ALL_ICONS[5]);
    // Clicking the picked icon again clears the card.
    frame();
    std::vector<ImRect> cells;
    for (const PaintedText& t : h.painted_text())
        if (t.text == name) cells.push_back(t.rect);
    ASSERT_FALSE(cells.empty());
    h.click(cells.back().GetCenter(), body());
    frame();
    EXPECT_TRUE(shows("Pick an icon"));
}

TEST_F(Studio, OwnPackShowsReloadAndItsCountAndDropsNeedAPick) {
    settings.icon_pack = "mine";
    click_text("Icons");
    frame();
    EXPECT_TRUE(shows("Reload"));
    EXPECT_TRUE(shows_part("0 of 109 replaced."));
    h.push(InputEvent::files_dropped({"/tmp/x.svg"}, {10, 10}));
    frame();
    EXPECT_TRUE(all_of<settings_action::SetIcon>(actions).empty());
    click_text("New pack");
    EXPECT_EQ(all_of<settings_action::NewIconPack>(actions).size(), 1u);
    click_text("Folder");
    EXPECT_EQ(all_of<settings_action::OpenIconsFolder>(actions).size(), 1u);
    const std::string name(icon_name(ALL_ICONS[0]));
    click_text(name);
    h.push(InputEvent::files_dropped({"/tmp/x.svg"}, {10, 10}));
    frame();
    const auto set = all_of<settings_action::SetIcon>(actions);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].picture, "/tmp/x.svg");
}

}  // namespace
}  // namespace tavrik
